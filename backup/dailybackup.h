#pragma once

#include <QDate>
#include <QMetaType>
#include <QString>

#include <atomic>

// The till's background work on its database: the day's copy and the start-up check.

struct BackupRun {
    QString databasePath;  // a file, or a server's URI
    QString programFolder; // where a server's dumps go, in 备份
    QDate day;
    bool startUp = false; // the database is checked even when the day's copy exists
};

struct BackupOutcome {
    QDate day;
    bool copied = false;
    QString backupError;    // why the day's copy could not be made; empty when it was not needed or made
    QString damage;         // what the check found; empty when the database is sound
    QString newestGoodCopy; // with damage: the copy to restore; empty when there is none
};

// Makes the day's copy when there is none yet and, at start-up, checks the database. A
// copy of a damaged database fails its check and so reports the damage. A database on a
// server gets the day's dump and no check: the server keeps its own pages sound.
BackupOutcome runBackup(const BackupRun& run, const std::atomic_bool& stop);

// What the shop is told: the damage and how to restore, or that the day's copy failed.
QString damageMessage(const BackupOutcome& outcome);
QString backupFailureMessage(const BackupOutcome& outcome);

Q_DECLARE_METATYPE(BackupRun)
Q_DECLARE_METATYPE(BackupOutcome)
