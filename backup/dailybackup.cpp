#include "backup/dailybackup.h"

#include "backup/backup.h"
#include "backup/serverdump.h"
#include "backup/sqlitefile.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString damageOf(const QString& databasePath, const QString& check) {
    if (check == QStringLiteral("ok"))
        return {};
    return QStringLiteral("数据库检查未通过: ") + databasePath + QStringLiteral("\n") + check;
}

// The live file itself is checked only when no snapshot can be written: the check holds a
// read lock while it runs (about 0.2 s at 1,000,000 articles here), in which a scan's commit
// waits; a snapshot lets go of the file between its steps. A file that stays locked is not
// known to be damaged.
QString liveDamage(const QString& databasePath, const std::atomic_bool& stop) {
    try {
        return damageOf(databasePath, checkDatabaseFile(databasePath, CheckDepth::Quick, &stop));
    } catch (const Failure&) {
        return {};
    }
}

QString startUpDamage(const QString& databasePath, const QDate& day, const std::atomic_bool& stop) {
    try {
        return damageOf(databasePath, checkSnapshot(databasePath, day, &stop));
    } catch (const Failure&) {
        return liveDamage(databasePath, stop);
    }
}

BackupOutcome runServerBackup(const BackupRun& run, const std::atomic_bool& stop) {
    BackupOutcome outcome;
    outcome.day = run.day;
    try {
        if (!QFileInfo::exists(dayDumpPath(run.databasePath, run.programFolder, run.day))) {
            makeDayDump(run.databasePath, run.programFolder, run.day, &stop);
            outcome.copied = true;
        }
    } catch (const Failure& failure) {
        outcome.backupError = failure.message();
    }
    return stop.load() ? BackupOutcome{} : outcome;
}

} // namespace

BackupOutcome runBackup(const BackupRun& run, const std::atomic_bool& stop) {
    if (isServerUri(run.databasePath))
        return runServerBackup(run, stop);
    BackupOutcome outcome;
    outcome.day = run.day;
    if (!QFileInfo::exists(dailyCopyPath(run.databasePath, run.day))) {
        try {
            makeDayCopy(run.databasePath, run.day, &stop, BesideTheTill::Yes);
            outcome.copied = true;
        } catch (const DamagedCopy& damaged) {
            outcome.damage = damaged.message();
        } catch (const Failure& failure) {
            outcome.backupError = failure.message();
            // A copy that failed may have failed on a damaged page.
            outcome.damage = liveDamage(run.databasePath, stop);
        }
    } else if (run.startUp) {
        outcome.damage = startUpDamage(run.databasePath, run.day, stop);
    }
    if (stop.load())
        return {};
    if (!outcome.damage.isEmpty()) {
        outcome.backupError.clear();
        if (const std::optional<BackupCopy> good = newestGoodCopy(run.databasePath, &stop))
            outcome.newestGoodCopy = good->path;
    }
    return outcome;
}

QString damageMessage(const BackupOutcome& outcome) {
    QString text = outcome.damage + QStringLiteral("\n\n");
    if (outcome.newestGoodCopy.isEmpty()) {
        text += QStringLiteral("没有完好的备份。");
    } else {
        const QString copy = QDir::toNativeSeparators(outcome.newestGoodCopy);
        text += QStringLiteral("最新的完好备份: ") + copy +
                QStringLiteral("\n恢复方法: 关闭收银程序, 然后运行\ncorvane-backup restore \"") + copy +
                QStringLiteral("\"");
    }
    return text + QStringLiteral("\n\n收银程序可以继续使用, 但损坏部分的数据可能读不出来。");
}

QString backupFailureMessage(const BackupOutcome& outcome) {
    return QStringLiteral("今天的数据库备份没有完成:\n") + outcome.backupError +
           QStringLiteral("\n\n收银可以照常进行。请检查备份文件夹所在的磁盘是否已满、是否可以写入。");
}
