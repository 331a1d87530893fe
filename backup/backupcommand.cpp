/*
 * Carries out the backup tool's command line: listing the copies of the shop database, restoring
 * one, or making one now. The arguments are parsed into a Command, which also settles the database
 * meant; its path then decides between the file commands and runOnServer, where dumps take the
 * place of file copies and a restore is only described. Results go to out. A Failure from a
 * command is written to err and gives status 1, while arguments that do not parse give the usage
 * and 2.
 */
#include "backup/backupcommand.h"

#include "backup/backup.h"
#include "backup/serverdump.h"
#include "backup/sqlitefile.h"
#include "core/failure.h"
#include "settings/programfolder.h"
#include "settings/tooldatabase.h"
#include "store/serveraddress.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <optional>

namespace {

const auto usage =
    QStringLiteral("用法: corvane-backup [--db 数据库路径] 命令\n"
                   "\n"
                   "命令:\n"
                   "  list           列出备份: 日期、大小、是否通过检查\n"
                   "  restore [--force] 文件\n"
                   "                 检查备份文件, 然后用它替换数据库 (先关闭收银程序);\n"
                   "                 现在的数据库改名为 <名称>-恢复前-<日期-时间> 留在原处。\n"
                   "                 备份之后的销售单 (连同营业额) 从现在的数据库补入, 读不出来的列出;\n"
                   "                 一张也补不进来而现在的数据库有备份里没有的营业额时, 要加 --force\n"
                   "  now            立即备份一次\n"
                   "\n"
                   "备份在数据库旁边的 备份 文件夹中。不给 --db 时, 数据库是程序文件夹中 Config.ini 的\n"
                   "[系统设置] 数据库路径, 没有设置时是程序文件夹中的 数据库.mdb。\n"
                   "\n"
                   "数据库在 PostgreSQL 服务器上时, 备份是 pg_dump 的存档 <数据库名>-<日期>.dump, 在\n"
                   "程序文件夹的 备份 文件夹中; restore 不改动数据库, 只显示管理员要运行的 pg_restore 命令。\n");

// One accepted command line. databasePath is filled whether or not --db was typed, so
// databaseGiven remembers which it was for forcedRestoreCommand.
struct Command {
    QString programFolder;
    QString databasePath;
    bool databaseGiven = false;
    QString name;
    QStringList operands;
    bool force = false;
};

// Returns nothing when the usage should be shown. The list is taken by value because it is used up
// step by step: the database option first, then the command name, and what is left are the
// operands.
std::optional<Command> parse(QStringList arguments, const QString& programFolder) {
    Command command;
    command.programFolder = programFolder;
    std::optional<QString> database;
    try {
        database = takeDatabaseOption(arguments);
    } catch (const Failure&) {
        return std::nullopt;
    }
    command.databaseGiven = database.has_value();
    command.databasePath = toolDatabase(database, programFolder);
    if (arguments.isEmpty())
        return std::nullopt;
    command.name = arguments.takeFirst();
    const bool restore = command.name == QStringLiteral("restore");
    // Removed before the operands are counted, and for restore alone: "restore --force a.mdb"
    // leaves one operand and passes, while "now --force" keeps one too many and is refused.
    if (restore)
        command.force = arguments.removeAll(QStringLiteral("--force")) > 0;
    command.operands = arguments;
    const bool known = restore || command.name == QStringLiteral("list") || command.name == QStringLiteral("now");
    if (!known || command.operands.size() != (restore ? 1 : 0))
        return std::nullopt;
    return command;
}

// Kilobytes are rounded up, so 1 byte shows as 1 KB and 1025 bytes as 2 KB. From 1048576 bytes on
// the size is in megabytes with one decimal: 1572864 gives 1.5 MB.
QString sizeText(qint64 bytes) {
    if (bytes < 1024 * 1024)
        return QString::number((bytes + 1023) / 1024) + QStringLiteral(" KB");
    return QString::number(double(bytes) / (1024 * 1024), 'f', 1) + QStringLiteral(" MB");
}

// A copy that cannot be examined gets a verdict of its own, so that one Failure does not cut the
// listing short.
QString verdictOf(const QString& copyPath) {
    try {
        return checkDatabaseFile(copyPath, CheckDepth::Quick) == QStringLiteral("ok") ? QStringLiteral("完好")
                                                                                      : QStringLiteral("损坏");
    } catch (const Failure&) {
        return QStringLiteral("正被使用, 无法检查");
    }
}

// Has the same signature as verdictOf, so that list can be handed either one.
QString dumpVerdictOf(const QString& dumpPath) {
    try {
        return checkDump(dumpPath) == QStringLiteral("ok") ? QStringLiteral("完好") : QStringLiteral("损坏");
    } catch (const Failure&) {
        return QStringLiteral("无法检查");
    }
}

// namingPath names the copies (the database file, or a server's dumps); shown names the database.
void list(const QString& namingPath, const QString& shown, QString (*verdict)(const QString&), QTextStream& out) {
    const QList<BackupCopy> copies = dailyCopies(namingPath);
    out << QStringLiteral("数据库: ") << shown << u'\n';
    out << QStringLiteral("备份文件夹: ") << backupFolderOf(namingPath) << u'\n';
    if (copies.isEmpty())
        out << QStringLiteral("还没有备份。\n");
    for (const BackupCopy& copy : copies) {
        out << copy.day.toString(QStringLiteral("yyyy-MM-dd")) << QStringLiteral("  ") << sizeText(copy.size)
            << QStringLiteral("  ") << verdict(copy.path) << QStringLiteral("  ") << QFileInfo(copy.path).fileName()
            << u'\n';
    }
}

// A bare file name is looked for in the backup folder as well.
QString copyPathOf(const QString& databasePath, const QString& operand) {
    // An operand that exists as typed wins over a copy of the same name in the backup folder, and
    // one with a slash is never looked up there.
    if (QFileInfo::exists(operand) || operand.contains(u'/'))
        return operand;
    const QString inFolder = QDir(backupFolderOf(databasePath)).filePath(operand);
    // When neither exists the operand goes back unchanged, so that the later error names what was
    // typed.
    return QFileInfo::exists(inFolder) ? inFolder : operand;
}

QString quoted(const QString& path) {
    return u'"' + path + u'"';
}

// The same restore with --force, as the shop would type it.
QString forcedRestoreCommand(const Command& command, const QString& copy) {
    QString line = companionCommand(command.programFolder, QStringLiteral("corvane-backup"));
    // Without --db the repeated command finds the database the same way this run did, so the
    // option is left out.
    if (command.databaseGiven)
        line += QStringLiteral(" --db ") + quoted(command.databasePath);
    return line + QStringLiteral(" restore --force ") + quoted(copy);
}

void restore(const Command& command, const QDateTime& now, QTextStream& out) {
    const QString copy = copyPathOf(command.databasePath, command.operands.first());
    RestoreOutcome outcome;
    try {
        outcome = restoreCopy(command.databasePath, copy, now, command.force);
    } catch (const TakingsWouldBeLost& refused) {
        // The refusal is worded anew here, where the typed command is known, so that it can show
        // the exact line that forces the restore. As a plain Failure it then ends the run with
        // status 1.
        throw Failure(losesTakingsLines(refused.carried(), forcedRestoreCommand(command, copy)).join(u'\n'));
    }
    out << QStringLiteral("已用备份恢复数据库: ") << copy << QStringLiteral(" -> ") << command.databasePath << u'\n';
    // When there was no database file to replace, kept is empty and carried is unset, and neither
    // is reported.
    if (!outcome.kept.isEmpty())
        out << QStringLiteral("原来的数据库保留为: ") << outcome.kept << u'\n';
    if (outcome.carried) {
        for (const QString& line : carryOverLines(*outcome.carried))
            out << line << u'\n';
    }
}

void copyNow(const QString& databasePath, const QDateTime& now, QTextStream& out) {
    // Checked first, because makeDayCopy would otherwise create the backup folder beside a
    // database that is not there.
    if (!QFileInfo(databasePath).isFile())
        throw Failure(QStringLiteral("找不到数据库: ") + databasePath);
    const QString copy = makeDayCopy(databasePath, now.date());
    out << QStringLiteral("已备份: ") << copy << u'\n';
}

// Every till of the shop works on the server's database: putting a dump back is the
// administrator's step, with every till closed, never this tool's.
void showServerRestore(const ServerAddress& address, const QString& namingPath, const QString& operand,
                       QTextStream& out) {
    const QString dump = copyPathOf(namingPath, operand);
    if (!QFileInfo(dump).isFile())
        throw Failure(QStringLiteral("找不到备份文件: ") + dump);
    // The dump is checked before the instructions are written, so a damaged one never comes with a
    // command to run.
    const QString check = checkDump(dump);
    if (check != QStringLiteral("ok"))
        throw Failure(QStringLiteral("备份文件检查未通过, 不能用它恢复: ") + dump + QStringLiteral("\n") + check);
    out << QStringLiteral("数据库在 PostgreSQL 服务器上, 所有收银机共用它; corvane-backup 不改动它。\n")
        << QStringLiteral("恢复方法: 关闭所有收银机, 然后由数据库管理员运行\n") << restoreCommandLine(address, dump)
        << u'\n';
}

void runOnServer(const Command& command, const QDateTime& now, QTextStream& out) {
    const ServerAddress address = parseServerUri(command.databasePath);
    // A server's database has no file to name its copies after; this path stands in for it
    // wherever the backup folder and the dumps are looked up.
    const QString namingPath = dumpNamingPath(command.programFolder, address);
    if (command.name == QStringLiteral("list")) {
        list(namingPath, address.uri, dumpVerdictOf, out);
    } else if (command.name == QStringLiteral("restore")) {
        showServerRestore(address, namingPath, command.operands.first(), out);
    } else {
        // parse lets through only list, restore and now, so now is what remains.
        const QString dump = makeDayDump(command.databasePath, command.programFolder, now.date());
        out << QStringLiteral("已备份: ") << dump << u'\n';
    }
}

} // namespace

int runBackupCommand(const QStringList& arguments, const QString& programFolder, const QDateTime& now, QTextStream& out,
                     QTextStream& err) {
    // Help counts only as the sole argument; in "list --help" it is an operand too many.
    if (arguments == QStringList{QStringLiteral("--help")} || arguments == QStringList{QStringLiteral("-h")}) {
        out << usage;
        return 0;
    }
    const std::optional<Command> command = parse(arguments, programFolder);
    if (!command) {
        err << usage;
        return 2;
    }
    try {
        // Asked before the command name, since each of the three commands works differently on a
        // server.
        if (isServerUri(command->databasePath))
            runOnServer(*command, now, out);
        else if (command->name == QStringLiteral("list"))
            list(command->databasePath, command->databasePath, verdictOf, out);
        else if (command->name == QStringLiteral("restore"))
            restore(*command, now, out);
        else
            copyNow(command->databasePath, now, out);
    } catch (const Failure& failure) {
        err << QStringLiteral("错误: ") << failure.message() << u'\n';
        return 1;
    }
    return 0;
}
