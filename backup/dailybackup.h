#pragma once

#include <QDate>
#include <QMetaType>
#include <QString>

#include <atomic>

// The till's background work on its database: the day's copy and the start-up check.

struct BackupRun {
    QString databasePath;  // a file, or a server's URI
    QString programFolder; // where a server's dumps go, in 备份; where corvane-backup lies
    QDate day;
    bool startUp = false; // the database is checked even when the day's copy exists
};

struct BackupOutcome {
    QDate day;
    bool copied = false;
    QString backupError;    // why the day's copy could not be made; empty when it was not needed or made
    QString damage;         // what the check found, in the engine's words; empty when the database is sound
    QString damageLog;      // with damage: the file in 备份 that holds it; empty when it could not be written
    QString newestGoodCopy; // with damage: the copy to restore; empty when there is none
    QString restoreTool;    // with damage: how corvane-backup is run from a console
};

// Makes the day's copy when there is none yet and, at start-up, checks the database and
// removes what killed restores left beside it. A copy of a damaged database fails its check
// and so reports the damage, whose details go into a log in 备份. A database on a server gets
// the day's dump and no check: the server keeps its own pages sound.
BackupOutcome runBackup(const BackupRun& run, const std::atomic_bool& stop);

// The log of a damaged database's check: 数据库-检查-20261222.log in 备份 for 数据库.mdb.
QString damageLogPath(const QString& databasePath, const QDate& day);

// What the shop is told: what is damaged, the newest good copy and the command that restores
// it, and where the details are; or that the day's copy failed.
QString damageMessage(const BackupOutcome& outcome, const QString& databasePath);
QString backupFailureMessage(const BackupOutcome& outcome);

Q_DECLARE_METATYPE(BackupRun)
Q_DECLARE_METATYPE(BackupOutcome)
