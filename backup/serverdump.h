#pragma once

#include "store/serveraddress.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <atomic>

// The day's copies of a shop database on a server: pg_dump archives in the custom format, in
// the folder 备份 of the program folder, named <dbname>-yyyymmdd.dump and kept as the copies
// of a file are. The till never puts one back: every till of the shop works on that database.

// The path the dumps are named after, <dbname>.dump in the program folder, so that the
// folder, names, rotation and partial names of the file copies (backup/backupfiles.h) serve
// the dumps unchanged.
QString dumpNamingPath(const QString& programFolder, const ServerAddress& address);

// The day's dump of the database the URI names.
QString dayDumpPath(const QString& uri, const QString& programFolder, const QDate& day);

// pg_dump's and pg_restore's connection options, taken from the URI: -h, -p, -U, -d. No
// password ever: the tools never ask, and read it from ~/.pgpass or a service file.
QStringList connectionArguments(const ServerAddress& address);

// "ok" when pg_restore --list reads the archive and it holds the shop's tables; otherwise
// what is wrong. Throws Failure when pg_restore cannot be run.
QString checkDump(const QString& path, const std::atomic_bool* stop = nullptr);

// Dumps the database under a partial name, checks the archive, flushes it to disk and only
// then renames it into place. Throws Failure and leaves nothing behind; a stop request ends it.
void writeVerifiedDump(const ServerAddress& address, const QString& finalPath, const std::atomic_bool* stop = nullptr);

// The day's dump (replacing an earlier one of that day), then the old dumps rotated.
// Returns its path; throws Failure.
QString makeDayDump(const QString& uri, const QString& programFolder, const QDate& today,
                    const std::atomic_bool* stop = nullptr);

// The command line, for a shell, that puts a dump back in one transaction; for the shop's
// administrator to run once every till is closed.
QString restoreCommandLine(const ServerAddress& address, const QString& dumpPath);
