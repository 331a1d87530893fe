#pragma once

#include <QString>
#include <QStringList>

// Starts another program with an argument list (never through a shell), without waiting.
class Launcher {
public:
    virtual ~Launcher() = default;
    // False when the program could not be started.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
};
