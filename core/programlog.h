#pragma once

#include <QLoggingCategory>
#include <QString>

// What the store logs of its database work: a statement that failed, with its text and the
// engine's whole message; a server connection lost, and reached again. The boxes a cashier reads
// carry only what failed and the engine's one-line reason. The till's log takes it; the companion
// tools, whose own message names what failed, leave it out (core/toolkitmessages.h).
Q_DECLARE_LOGGING_CATEGORY(databaseLog)

// The program's log, from construction to destruction: the database log goes to standard error
// and is appended, with its time, to the log file at path (moved aside to path.1 when it has
// grown past a mebibyte), as is every critical message; every other message goes where it went
// before. A file that cannot be written leaves standard error alone.
class ProgramLog {
public:
    explicit ProgramLog(const QString& path);
    ~ProgramLog();
    ProgramLog(const ProgramLog&) = delete;
    ProgramLog& operator=(const ProgramLog&) = delete;

    // The log file beside the program in folder.
    static QString pathIn(const QString& folder);

private:
    bool m_owner = false;
};
