#pragma once

#include "platform/launcher.h"
#include "platform/programexit.h"

#include <QList>

class RecordingLauncher final : public Launcher {
public:
    struct Started {
        QString program;
        QStringList arguments;
        // The arguments that named an existing file at the moment of the start.
        QStringList existingFiles;
    };
    bool startDetached(const QString& program, const QStringList& arguments) override;

    QList<Started> started;
    bool failing = false;
};

// Records the exit the failure rule asks for instead of ending the test.
class RecordingExit final : public ProgramExit {
public:
    void endProgram(int status) override { statuses.append(status); }
    QList<int> statuses;
};
