#include "backup/backup.h"

#include "backup/sqlitefile.h"
#include "backup/tilllock.h"
#include "store/store.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr auto restoreLockTimeout = std::chrono::milliseconds(2000);
// A till that has committed nothing for this long is between customers.
constexpr auto tillQuiet = std::chrono::milliseconds(1000);

QByteArray fileName(const QString& path) {
    return QFile::encodeName(path);
}

QString keptPathOf(const QString& databasePath, const QDateTime& now) {
    const QFileInfo database(databasePath);
    const QString extension = database.suffix().isEmpty() ? QString() : QStringLiteral(".") + database.suffix();
    return database.absoluteDir().filePath(database.completeBaseName() + QStringLiteral("-恢复前-") +
                                           now.toString(QStringLiteral("yyyyMMdd-HHmmss")) + extension);
}

void checkRestorable(const QString& copyPath) {
    if (!QFileInfo(copyPath).isFile())
        throw Failure(QStringLiteral("找不到备份文件: ") + copyPath);
    const QString check = checkDatabaseFile(copyPath, CheckDepth::Full);
    if (check != QStringLiteral("ok"))
        throw Failure(QStringLiteral("备份文件检查未通过, 不能用它恢复: ") + copyPath + QStringLiteral("\n") +
                      check.section(u'\n', 0, 4));
    Store copy;
    copy.open(copyPath, Store::Access::ReadOnly);
}

// The copy takes the owner and mode of the file it replaces: a restore run as root must not
// leave the till a database it may not write.
void takeOwnerAndMode(const QString& staged, const QString& databasePath) {
    struct stat current {};
    if (::stat(fileName(databasePath).constData(), &current) != 0)
        return;
    if (::chown(fileName(staged).constData(), current.st_uid, current.st_gid) != 0 && ::geteuid() == 0)
        throw Failure(QStringLiteral("无法设置文件的所有者: ") + staged);
    if (::chmod(fileName(staged).constData(), current.st_mode & 07777) != 0)
        throw Failure(QStringLiteral("无法设置文件的权限: ") + staged);
}

// Beside the database, so that the last step is a rename within one file system.
QString stagedCopy(const QString& databasePath, const QString& copyPath) {
    const QString staged = restoringPathOf(databasePath);
    QFile::remove(staged);
    if (!QFile::copy(copyPath, staged)) {
        QFile::remove(staged);
        throw Failure(QStringLiteral("无法复制备份文件到: ") + staged);
    }
    try {
        takeOwnerAndMode(staged, databasePath);
    } catch (...) {
        QFile::remove(staged);
        throw;
    }
    return staged;
}

// The current file stays where it is under a second name, with the journal a till that died
// may have left: it belongs to that file and must not roll back into the copy.
QString keepCurrent(const QString& databasePath, const QDateTime& now) {
    const QString kept = keptPathOf(databasePath, now);
    if (::link(fileName(databasePath).constData(), fileName(kept).constData()) != 0)
        throw Failure(QStringLiteral("无法保留现在的数据库: ") + kept);
    const QString journal = databasePath + QStringLiteral("-journal");
    if (QFileInfo::exists(journal)) {
        try {
            renameInto(journal, kept + QStringLiteral("-journal"));
        } catch (...) {
            QFile::remove(kept);
            throw;
        }
    }
    return kept;
}

void undoKeep(const QString& databasePath, const QString& kept) {
    if (QFileInfo::exists(kept + QStringLiteral("-journal")))
        std::rename(fileName(kept + QStringLiteral("-journal")).constData(),
                    fileName(databasePath + QStringLiteral("-journal")).constData());
    QFile::remove(kept);
}

} // namespace

DamagedCopy::DamagedCopy(const QString& databasePath, QString details)
    : Failure(QStringLiteral("数据库检查未通过: ") + databasePath + QStringLiteral("\n") + details),
      m_details(std::move(details)) {}

void writeVerifiedCopy(const QString& databasePath, const QString& finalPath, const std::atomic_bool* stop,
                       BesideTheTill beside) {
    const QString partial = partialPathOf(finalPath);
    try {
        copyDatabaseSnapshot(databasePath, partial, stop);
        // In one burst straight after one of the till's commits, before the check (which
        // reads the pages from the cache all the same): flushed in pieces or left to the
        // kernel, the copy's writeback meets the till's commits and they wait for it.
        if (beside == BesideTheTill::Yes)
            waitForTheNextCommit(databasePath, tillQuiet, stop);
        flushFileToDisk(partial);
        const QString check = checkDatabaseFile(partial, CheckDepth::Full, stop);
        if (stop != nullptr && stop->load())
            throw Failure(QStringLiteral("备份被中止"));
        if (check != QStringLiteral("ok"))
            throw DamagedCopy(databasePath, check);
        shareWithTheGroup(partial);
        flushFileToDiskAndForget(partial);
        renameInto(partial, finalPath);
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
    flushFolderToDisk(QFileInfo(finalPath).absolutePath());
}

QString makeDayCopy(const QString& databasePath, const QDate& today, const std::atomic_bool* stop,
                    BesideTheTill beside) {
    makeBackupFolder(databasePath);
    removeAbandonedPartials(databasePath);
    const QString path = dailyCopyPath(databasePath, today);
    writeVerifiedCopy(databasePath, path, stop, beside);
    rotateDailyCopies(databasePath);
    return path;
}

QString checkSnapshot(const QString& databasePath, const QDate& today, const std::atomic_bool* stop) {
    makeBackupFolder(databasePath);
    removeAbandonedPartials(databasePath);
    const QString partial = partialPathOf(dailyCopyPath(databasePath, today));
    try {
        copyDatabaseSnapshot(databasePath, partial, stop);
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
    const QString check = checkDatabaseFile(partial, CheckDepth::Quick, stop);
    QFile::remove(partial);
    return check;
}

QString backupBeforeSchemaChange(const QString& databasePath, const QDate& today) {
    return makeDayCopy(databasePath, today);
}

std::optional<BackupCopy> newestGoodCopy(const QString& databasePath, const std::atomic_bool* stop) {
    for (const BackupCopy& copy : dailyCopies(databasePath)) {
        if (stop != nullptr && stop->load())
            break;
        try {
            if (checkDatabaseFile(copy.path, CheckDepth::Quick, stop) == QStringLiteral("ok"))
                return copy;
        } catch (const Failure&) {
            // In use by another program: not known to be good.
        }
    }
    return std::nullopt;
}

TakingsWouldBeLost::TakingsWouldBeLost(CarryOver carried)
    : Failure(losesTakingsLines(carried, QString()).join(u'\n')), m_carried(std::move(carried)) {}

RestoreOutcome restoreCopy(const QString& databasePath, const QString& copyPath, const QDateTime& now, bool force) {
    checkRestorable(copyPath);
    removeAbandonedRestores(databasePath);
    const bool present = QFileInfo::exists(databasePath);
    std::optional<TillLock> lock;
    if (present) {
        lock = TillLock::holdExclusive(databasePath, restoreLockTimeout);
        if (!lock)
            throw Failure(QStringLiteral("收银程序正在使用数据库, 不能恢复。请先关闭收银程序: ") + databasePath);
    }
    const QString staged = stagedCopy(databasePath, copyPath);
    RestoreOutcome outcome;
    try {
        if (present) {
            outcome.carried = carryOver(databasePath, staged);
            if (outcome.carried->losesTakings() && !force)
                throw TakingsWouldBeLost(*outcome.carried);
        }
        flushFileToDisk(staged);
        if (present)
            outcome.kept = keepCurrent(databasePath, now);
        renameInto(staged, databasePath);
    } catch (...) {
        if (!outcome.kept.isEmpty())
            undoKeep(databasePath, outcome.kept);
        QFile::remove(staged);
        throw;
    }
    flushFolderToDisk(QFileInfo(databasePath).absolutePath());
    return outcome;
}
