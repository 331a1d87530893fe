#pragma once

#include <QString>

#include <atomic>
#include <chrono>

// Whole database files through SQLite's own interface, outside any Store connection: for
// copies made beside a running till and for checks of files that may be damaged.

enum class CheckDepth { Quick, Full };

// Copies the database at source into a new file at destination, as one consistent state.
// The copy goes a few pages at a time and lets go of the source between steps, so a till
// writing meanwhile waits for one step at most; a write restarts the copy. A stop request
// ends it. Throws Failure; the destination is not yet flushed to disk.
void copyDatabaseSnapshot(const QString& source, const QString& destination, const std::atomic_bool* stop);

// "ok", or what PRAGMA quick_check or integrity_check finds (up to 100 lines); a file
// that cannot be opened or is no database says so. Opens the file read-only. Throws Failure
// when another connection keeps the file locked for longer than a few seconds.
QString checkDatabaseFile(const QString& path, CheckDepth depth, const std::atomic_bool* stop = nullptr);

// Rolls back the transaction a rollback journal beside the file holds, as SQLite's writer does
// on its first read: for a scratch copy of a file and its journal, which is then read as the
// file's last committed state. Throws Failure.
void rollBackJournalBeside(const QString& path);

// fsync of a file, and of a folder after a rename in it. Throw Failure.
void flushFileToDisk(const QString& path);
void flushFolderToDisk(const QString& path);

// When the database was written within the last `quiet` (a till at work), returns once it
// has been committed to again (its file written and its rollback journal gone), or after
// `quiet`, or on a stop request; at once otherwise. A till commits once per scan or
// settlement: the moment after one is the furthest from the next, and a large file flushed
// then keeps out of the till's own fsync.
void waitForTheNextCommit(const QString& databasePath, std::chrono::milliseconds quiet, const std::atomic_bool* stop);
// fsync of a file the till will not read, then its pages let go from the page cache. Throws
// Failure.
void flushFileToDiskAndForget(const QString& path);
// The same for a large file written by another program, a mebibyte at a time, so that
// commits to the same disk meanwhile wait for one step at most rather than the whole file.
// After a stop request the rest is flushed at once.
void flushFileToDiskInSteps(const QString& path, const std::atomic_bool* stop = nullptr);
