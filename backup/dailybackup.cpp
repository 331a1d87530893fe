/*
 * Gives one day's background run its result: a copy or dump, a damage verdict, and the texts the
 * shop reads. A server database only gets a dump when the day has none. For a file, making the
 * missing day copy doubles as the damage check, and an existing copy leads to a separate check
 * only at start-up. The damage text steers what follows: when it is not empty, the log, the newest
 * good copy and the restore command are filled in, and the message functions read them from the
 * outcome.
 */
#include "backup/dailybackup.h"

#include "backup/backup.h"
#include "backup/serverdump.h"
#include "backup/sqlitefile.h"
#include "core/datekeys.h"
#include "settings/programfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace {

// The checks answer "ok" for a sound database while the outcome uses an empty string, so only that
// exact word is turned into empty and other text passes through as damage.
QString damageOf(const QString& check) {
    return check == QStringLiteral("ok") ? QString() : check;
}

// The live file itself is checked only when no snapshot can be written: the check holds a
// read lock while it runs (about 0.2 s at 1,000,000 articles here), in which a scan's commit
// waits; a snapshot lets go of the file between its steps. A file that stays locked is not
// known to be damaged.
QString liveDamage(const QString& databasePath, const std::atomic_bool& stop) {
    try {
        return damageOf(checkDatabaseFile(databasePath, CheckDepth::Quick, &stop));
    } catch (const Failure&) {
        return {};
    }
}

QString startUpDamage(const QString& databasePath, const QDate& day, const std::atomic_bool& stop) {
    try {
        return damageOf(checkSnapshot(databasePath, day, &stop));
    } catch (const Failure&) {
        return liveDamage(databasePath, stop);
    }
}

// The engine's words are for whoever repairs the file; the message only names the log.
QString writeDamageLog(const QString& databasePath, const QDate& day, const QString& damage) {
    try {
        makeBackupFolder(databasePath);
        const QString path = damageLogPath(databasePath, day);
        QSaveFile log(path);
        // QSaveFile puts the text under its final name only on commit, so a failed write leaves no
        // half log, and a second check on the same day replaces the first log.
        const QString text = QStringLiteral("数据库: ") + databasePath + QStringLiteral("\n检查日期: ") +
                             day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("\n检查结果:\n") + damage +
                             u'\n';
        if (!log.open(QIODevice::WriteOnly) || log.write(text.toUtf8()) < 0 || !log.commit())
            return {};
        shareWithTheGroup(path);
        return path;
    } catch (const Failure&) {
        return {};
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
    // A stopped dump arrives here as a Failure in backupError; an empty outcome keeps it from
    // being reported as a failed backup.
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
            // A copy that fails its check counts as damage, not as a failed backup, and the live
            // file is not checked again.
            outcome.damage = damaged.details();
        } catch (const Failure& failure) {
            outcome.backupError = failure.message();
            // A copy that failed may have failed on a damaged page.
            outcome.damage = liveDamage(run.databasePath, stop);
        }
    } else if (run.startUp) {
        outcome.damage = startUpDamage(run.databasePath, run.day, stop);
    }
    if (run.startUp)
        removeAbandonedRestores(run.databasePath);
    // A check interrupted by the stop returns the engine's interruption text as if it were a
    // problem, so the outcome is dropped before that text can count as damage.
    if (stop.load())
        return {};
    // Damage takes precedence: with backupError cleared, the outcome carries one complaint, not
    // two.
    if (!outcome.damage.isEmpty()) {
        outcome.backupError.clear();
        if (const std::optional<BackupCopy> good = newestGoodCopy(run.databasePath, &stop))
            outcome.newestGoodCopy = good->path;
        outcome.damageLog = writeDamageLog(run.databasePath, run.day, outcome.damage);
        outcome.restoreTool = companionCommand(run.programFolder, QStringLiteral("corvane-backup"));
    }
    return outcome;
}

QString damageLogPath(const QString& databasePath, const QDate& day) {
    // Only the last suffix is dropped: a.b.mdb logs to a.b-检查-, the day key and .log.
    return QDir(backupFolderOf(databasePath))
        .filePath(QFileInfo(databasePath).completeBaseName() + QStringLiteral("-检查-") + dayKey(day) +
                  QStringLiteral(".log"));
}

QString damageMessage(const BackupOutcome& outcome, const QString& databasePath) {
    QStringList lines{QStringLiteral("数据库文件已损坏: ") + QDir::toNativeSeparators(databasePath)};
    if (outcome.newestGoodCopy.isEmpty()) {
        lines << QStringLiteral("没有完好的备份。");
    } else {
        const QString copy = QDir::toNativeSeparators(outcome.newestGoodCopy);
        // The path is quoted so that a folder name with spaces stays one argument when the line is
        // typed into a console.
        lines << QStringLiteral("最新的完好备份: ") + copy << QStringLiteral("恢复方法: 关闭收银程序, 然后运行")
              << outcome.restoreTool + QStringLiteral(" restore \"") + copy + u'"';
    }
    lines << (outcome.damageLog.isEmpty()
                  ? QStringLiteral("检查的详细结果无法写入备份文件夹。")
                  : QStringLiteral("检查的详细结果: ") + QDir::toNativeSeparators(outcome.damageLog));
    lines << QStringLiteral("收银程序可以继续使用, 但损坏部分的数据可能读不出来。");
    return lines.join(u'\n');
}

QString backupFailureMessage(const BackupOutcome& outcome) {
    return QStringLiteral("今天的数据库备份没有完成:\n") + outcome.backupError +
           QStringLiteral("\n\n收银可以照常进行。请检查备份文件夹所在的磁盘是否已满、是否可以写入。");
}
