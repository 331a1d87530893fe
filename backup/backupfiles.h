#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// One daily copy of the shop database in the backup folder.
struct BackupCopy {
    QString path;
    QDate day;
    qint64 size = 0;
};

// The backup folder: 备份 beside the database.
QString backupFolderOf(const QString& databasePath);

// The day's copy: 数据库-20261222.mdb for 数据库.mdb.
QString dailyCopyPath(const QString& databasePath, const QDate& day);

// The copies in the backup folder that carry a name the till gives, newest first. Files
// under other names are no copies of the till's and are never touched.
QList<BackupCopy> dailyCopies(const QString& databasePath);

// The copies that rotation removes: all but the 30 newest and the first copy of each of
// the 12 newest months that hold copies. copies are newest first.
QStringList copiesToRemove(const QList<BackupCopy>& copies);
void rotateDailyCopies(const QString& databasePath);

// Where a copy is written before it is complete and checked: a name no copy ever has.
QString partialPathOf(const QString& finalPath);
// Removes what copies interrupted by the end of their process left behind.
void removeAbandonedPartials(const QString& databasePath);
