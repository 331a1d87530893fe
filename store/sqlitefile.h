#pragma once

#include <QString>

#include <atomic>

// Whole database files through SQLite's own interface, outside any Store connection: for
// copies made beside a running till and for checks of files that may be damaged.

enum class CheckDepth { Quick, Full };

// Copies the database at source into a new file at destination, as one consistent state.
// The copy goes a few pages at a time and lets go of the source between steps, so a till
// writing meanwhile waits for one step at most; a write restarts the copy. A stop request
// ends it. Throws Failure; the destination is not yet flushed to disk.
void copyDatabaseSnapshot(const QString& source, const QString& destination, const std::atomic_bool* stop);

// "ok", or what PRAGMA quick_check or integrity_check finds (the first few lines); a file
// that cannot be opened or is no database says so. Opens the file read-only. Throws Failure
// when another connection keeps the file locked for longer than a few seconds.
QString checkDatabaseFile(const QString& path, CheckDepth depth, const std::atomic_bool* stop = nullptr);

// fsync of a file, and of a folder after a rename in it. Throw Failure.
void flushFileToDisk(const QString& path);
// The same for a large file written beside a running till: 4 MiB at a time with a pause
// between, so that the till's own commits never wait for the whole file to reach the disk.
void flushFileToDiskGently(const QString& path);
void flushFolderToDisk(const QString& path);
