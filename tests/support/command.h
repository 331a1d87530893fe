#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// What a finished command left: its exit status (-1 when it could not start, crashed or ran
// past its time), its standard output and its standard error.
struct CommandResult {
    int status = -1;
    QByteArray output;
    QByteArray errors;

    // Both streams, for a failure message.
    QByteArray all() const { return output + errors; }
};

// Runs a program with an argument list (no shell) and waits for it to end.
CommandResult runCommand(const QString& program, const QStringList& arguments, int timeoutMs = 120000,
                         const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// True when the program is on PATH.
bool hasCommand(const QString& program);
