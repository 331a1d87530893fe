#pragma once

#include "support/xvfb.h"

#include <QProcess>
#include <QString>

#include <optional>

// An X server of the test's own (Xvfb, on a free display number it picks), on which the real
// program runs with the platform plugin a shop's desktop uses, and its windows can be seen
// from outside the program, as a window manager sees them.
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N"; empty when the server did not come up, and errorText() says why.
    QString name() const { return m_name; }
    QString errorText() const { return m_error; }

    // The environment of a program drawing on this display, in a fixed locale.
    QProcessEnvironment environment() const;

    // The title of the first window the running program maps; none when the program ends, or
    // maps none within the time.
    std::optional<QString> waitForWindow(const QProcess& program, int timeoutMs = 30000) const;

private:
    std::optional<QString> visibleWindowTitle(qint64 pid) const;

    std::optional<Xvfb> m_server;
    QString m_name;
    QString m_error;
};
