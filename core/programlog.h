#pragma once

#include <QLoggingCategory>
#include <QString>

// The database work the program logs: a statement that failed, with its text and the engine's
// whole message; a server connection lost, and reached again. The boxes a cashier reads carry
// only what failed and the engine's one-line reason.
Q_DECLARE_LOGGING_CATEGORY(databaseLog)

// The program's log, from construction to destruction: every message goes to standard error as
// before; the program's own warnings (categories corvane.*) and every critical one are appended,
// with their time, to the log file at path too (moved aside to path.1 when it has grown past a
// mebibyte). A file that cannot be written leaves standard error alone.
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
