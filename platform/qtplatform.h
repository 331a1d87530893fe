/*
 * Declares the Qt-backed implementations that callers reach through the abstract Dialogs, Clock,
 * Launcher and ProgramExit. EventLoopExit is the one that holds state: endProgram records the
 * status, which can be read back after the event loop has returned.
 */
#pragma once

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/launcher.h"
#include "platform/programexit.h"

// The seams on the real toolkit.

class QtDialogs final : public Dialogs {
public:
    void showMessage(const QString& text, const QString& title, Icon icon) override;
    bool askYesNo(const QString& text, const QString& title) override;
    QString askText(const QString& prompt, const QString& title, const QString& defaultText) override;
    void beep() override;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override;
};

class ProcessLauncher final : public Launcher {
public:
    // The result tells whether the process started, not how it ended.
    bool startDetached(const QString& program, const QStringList& arguments) override;
};

class EventLoopExit final : public ProgramExit {
public:
    void endProgram(int status) override;
    // The status asked for, 0 while none was.
    int requestedStatus() const { return m_status; }

private:
    int m_status = 0;
};
