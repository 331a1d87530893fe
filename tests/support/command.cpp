/*
 * Runs a program to its end and collects what it printed; the status keeps its initial -1 unless
 * the program exits by itself.
 */
#include "support/command.h"

#include <QProcess>
#include <QStandardPaths>

CommandResult runCommand(const QString& program, const QStringList& arguments, int timeoutMs,
                         const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    CommandResult result;
    if (!process.waitForStarted()) {
        result.errors = process.errorString().toLocal8Bit();
        return result;
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Waits for the killed process to be gone, so that what it printed until then can still be
        // read below.
        process.waitForFinished();
        result.output = process.readAllStandardOutput();
        result.errors = process.readAllStandardError() + "\n(ran past its time and was killed)";
        return result;
    }
    result.output = process.readAllStandardOutput();
    result.errors = process.readAllStandardError();
    // An exit code means something after a normal exit alone, so a crash leaves -1.
    if (process.exitStatus() == QProcess::NormalExit)
        result.status = process.exitCode();
    return result;
}

bool hasCommand(const QString& program) {
    return !QStandardPaths::findExecutable(program).isEmpty();
}
