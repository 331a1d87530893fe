#pragma once

#include <QString>

// The program's log, from construction to destruction: every message goes where it went before
// (the program's own lines, category corvane of core/toolkitmessages.h, to standard error); the
// program's own warnings and every critical one are appended, with their time, to the log file
// at path too (moved aside to path.1 when it has grown past a mebibyte). What the store logs
// there: a statement that failed, with its text and the engine's whole message; a server
// connection lost, and reached again. A file that cannot be written leaves standard error alone.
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
