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

// Makes the backup folder when it is missing, group-writable with the set-group bit (2775)
// whatever the umask, so that every cashier of the shop's group can make and rotate the
// copies in it. Throws Failure.
void makeBackupFolder(const QString& databasePath);
// A file put into the backup folder is the group's as well: 0664, whatever the umask. Throws
// Failure.
void shareWithTheGroup(const QString& path);

// Where a copy is written before it is complete and checked: a name no copy ever has.
QString partialPathOf(const QString& finalPath);
// Removes what copies interrupted by the end of their process left behind.
void removeAbandonedPartials(const QString& databasePath);

// Where a restore puts the copy beside the database before its last step, a rename over it.
QString restoringPathOf(const QString& databasePath);
// Removes what restores ended before their last step left beside the database.
void removeAbandonedRestores(const QString& databasePath);

// Puts a file in place of another in one step, as rename() does: whoever opens the target
// finds the old file or the new one, never half of either. Throws Failure naming both.
void renameInto(const QString& from, const QString& to);
