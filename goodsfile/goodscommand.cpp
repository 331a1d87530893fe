/*
 * Turns the arguments into a Command, runs the one action it names and maps the result to an exit
 * status. Parsing comes first, and a Failure there ends with 2; a Failure during the action ends
 * with 1. Each action has its own function, which prints its report to out and returns the status,
 * or throws Failure up to runGoodsCommand, which prints the message to err. Help is handled before
 * the database is looked up, so it needs none.
 */
#include "goodsfile/goodscommand.h"

#include "core/failure.h"
#include "goodsfile/goodsexport.h"
#include "goodsfile/goodsimport.h"
#include "goodsfile/progressline.h"
#include "goodsfile/scaletest.h"
#include "settings/configkeys.h"
#include "settings/readini.h"
#include "settings/scalesettings.h"
#include "settings/tooldatabase.h"
#include "store/store.h"

#include <QSaveFile>

#include <optional>

namespace {

// Nothing ties this text to parsed or runGoodsCommand: a new option or exit status has to be
// entered here as well. It ends with its own line break, so printHelp puts it out with fputs;
// print would add another.
const char* const helpText = R"(用法:
  corvane-goods import 文件 [选项]   把商品目录文件 (CSV) 导入本店数据库
  corvane-goods export 文件 [选项]   把本店的全部商品写成 CSV 文件
  corvane-goods scale-test 条码…     检查电子秤标签: 符合哪个格式, 编号, 商品, 重量或金额, 行金额

导入的文件: 逗号、分号或制表符分隔, 可带引号; 编码 (UTF-8、带标记的 UTF-16、GB18030/GBK)
自动识别。按表头找商品编号、商品名、单价三列 (如 商品编号/条码/barcode, 商品名/名称/name,
单价/售价/price); 没有表头时按前三列读取, 其余的列忽略。导入要么全部完成, 要么什么都不写。

选项:
  --db 路径            使用这个数据库 (默认: 程序目录中 Config.ini 的 数据库路径)
  --encoding 编码      导入: utf-8, utf-16le, utf-16be, gb18030 (或 gbk), 不自动识别
                       导出: utf-8 (默认, 带字节顺序标记) 或 gb18030
  --update             导入: 本店已有的编号用文件中的名称和单价更新
  --skip-existing      导入: 本店已有的编号保持原样, 跳过
                       (两者都不给时, 已有的编号是冲突, 导入停止)
  --skip-bad           导入: 跳过被拒绝的行, 导入其余的行
  --dry-run            导入: 只检查并报告, 不写入数据库
  --help               显示本说明

电子秤标签的格式写在 Config.ini 的 电子秤条码 (几个格式用 ; 分开):
  前缀,长度,编号位置,数值位置,类型[,数值位置,类型][,校验]
  位置从 1 数起, 如 3-7; 类型是 金额 (分) 或 重量 (克); 校验: 最后一位是校验位。
  例: 21,13,3-7,8-12,金额,校验;22,13,3-7,8-12,重量,校验

退出状态: 0 完成; 1 有行被拒绝、有冲突或出错, 数据库没有改动 (scale-test: 有条码
收银台不能按电子秤标签收); 2 命令行有误。
)";

// What parsed found on the command line. file is filled for import and export, codes for
// scale-test. The encoding ends up in import.encoding for an export too, where runExport reads it.
struct Command {
    QString action;
    QString file;
    QStringList codes;
    std::optional<QString> database;
    std::optional<QString> encodingName;
    ImportOptions import;
    bool help = false;
};

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputs("\n", stream);
}

// Throws Failure with the reason for a command line that does not make sense.
Command parsed(QStringList arguments) {
    Command command;
    // The loop below has no case for --db and would reject it as unknown, so it has to be out of
    // arguments by then.
    command.database = takeDatabaseOption(arguments);
    QStringList positional;
    bool update = false, skipExisting = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Takes the argument after the current one and moves i onto it, so the loop does not read
        // it again. Whatever follows counts as the value: in --encoding --update, the name looked
        // up is --update.
        auto value = [&]() -> QString {
            if (i + 1 >= arguments.size())
                throw Failure(argument + QStringLiteral(" 后面缺少值"));
            return arguments[++i];
        };
        if (argument == u"--help" || argument == u"-h")
            command.help = true;
        else if (argument == u"--encoding")
            command.encodingName = value();
        else if (argument == u"--update")
            update = true;
        else if (argument == u"--skip-existing")
            skipExisting = true;
        else if (argument == u"--skip-bad")
            command.import.skipBad = true;
        else if (argument == u"--dry-run")
            command.import.dryRun = true;
        else if (argument.startsWith(u"--"))
            throw Failure(QStringLiteral("不认识的选项: ") + argument);
        else
            positional.append(argument);
    }
    // Help wins over a missing action or a bad combination, which are checked only below. An
    // unknown option has already thrown in the loop, even with --help beside it.
    if (command.help)
        return command;
    const bool importOnly = update || skipExisting || command.import.skipBad || command.import.dryRun;
    if (!positional.isEmpty() && positional[0] == u"scale-test") {
        if (positional.size() < 2)
            throw Failure(QStringLiteral("scale-test 后面要给出一个或几个条码"));
        if (importOnly || command.encodingName)
            throw Failure(QStringLiteral("scale-test 只用 --db 选项"));
        command.action = positional[0];
        command.codes = positional.mid(1);
        return command;
    }
    if (positional.size() != 2 || (positional[0] != u"import" && positional[0] != u"export"))
        throw Failure(QStringLiteral("要给出 import 或 export 和一个文件, 或 scale-test 和条码"));
    command.action = positional[0];
    command.file = positional[1];
    if (update && skipExisting)
        throw Failure(QStringLiteral("--update 和 --skip-existing 只能选一个"));
    if (command.action == u"export" && importOnly)
        throw Failure(QStringLiteral("--update、--skip-existing、--skip-bad 和 --dry-run 只用于导入"));
    // With neither option, an article already in the shop is a conflict and stops the import. Both
    // at once were refused above, so the order of the tests decides nothing.
    command.import.existing =
        update ? ExistingArticles::Update : (skipExisting ? ExistingArticles::Skip : ExistingArticles::Conflict);
    if (command.encodingName) {
        // A known name passes here for export too; exportGoods itself refuses the encodings it
        // does not write, so that failure ends with status 1, not 2.
        command.import.encoding = encodingNamed(*command.encodingName);
        if (!command.import.encoding)
            throw Failure(QStringLiteral("不认识的编码: ") + *command.encodingName);
    }
    return command;
}

// Beside the imported file, where the shop looks for what became of it; a later import of the
// same file replaces it.
QString fullReportPath(const QString& file) {
    return file + QStringLiteral(".导入报告.txt");
}

bool writeFullReport(const ImportReport& report, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result of write is not tested because QSaveFile remembers a failed write: commit then
    // returns false, and a report already at path stays as it was.
    file.write((fullReportLines(report).join(u'\n') + u'\n').toUtf8());
    return file.commit();
}

int runImport(const QString& database, const Command& command, std::FILE* out, std::FILE* err) {
    ProgressLine progress(err);
    const ImportReport report = importGoods(
        database, command.file, command.import,
        [&](const QString& phase, qint64 rows, qint64 done, qint64 total) { progress.show(phase, rows, done, total); });
    progress.finish();
    for (const QString& line : reportLines(report))
        print(out, line);
    // A full report that cannot be written is told on err but leaves the exit status alone, since
    // the import is already decided.
    if (reportLeavesNotesOut(report)) {
        const QString path = fullReportPath(command.file);
        if (writeFullReport(report, path))
            print(out, QStringLiteral("完整报告: ") + path);
        else
            print(err, QStringLiteral("无法写入完整报告: ") + path);
    }
    return report.succeeds() ? 0 : 1;
}

int runExport(const QString& database, const Command& command, std::FILE* out, std::FILE* err) {
    Store store;
    store.open(database, Store::Access::ReadOnly);
    ProgressLine progress(err);
    const TextEncoding encoding = command.import.encoding.value_or(TextEncoding::Utf8);
    // An export counts in articles only, so the number written serves both as rows and as the
    // amount done.
    const ExportReport report = exportGoods(store, command.file, encoding, [&](qint64 written, qint64 total) {
        progress.show(QStringLiteral("导出"), written, written, total);
    });
    progress.finish();
    // The last two values go in with one arg call, which replaces both places in a single pass.
    // With a call for each, a file named a%3.csv would get the encoding's caption put into its
    // name.
    print(out,
          QStringLiteral("导出 %1 件商品到 %2 (%3)").arg(report.articles).arg(command.file, encodingCaption(encoding)));
    if (report.notReimportable > 0)
        print(out, QStringLiteral("注意: 其中 %1 件商品的编号是负数或超过 15 位, 这个文件不能再把它们导入。")
                       .arg(report.notReimportable));
    return 0;
}

int runScaleTest(const QString& database, const Command& command, const QString& programFolder, std::FILE* out) {
    const ScaleLabels labels = readScaleLabels(programFolder);
    // Tested before the store is opened, so a missing setting is reported whatever state the
    // database is in.
    if (labels.isEmpty())
        throw Failure(QStringLiteral("Config.ini 中没有设置 电子秤条码 (格式见 corvane-goods --help)"));
    Store store;
    store.open(database, Store::Access::ReadOnly);
    const ScaleTestReport report =
        scaleTest(labels, command.codes, [&store](double goodsNumber) { return store.findArticle(goodsNumber); });
    for (const QString& line : report.lines)
        print(out, line);
    // The formats can be checked before the shop switches the extensions on.
    if (readConfigWithoutWriting(ConfigKey::Extensions, programFolder).trimmed() != u"1")
        print(out, QStringLiteral(
                       "注意: Config.ini 中没有 扩展功能=1, 收银台现在不读电子秤标签, 把这些条码当作普通商品编号。"));
    // Depends on the codes alone: the note about the extensions above does not change the status.
    return report.allGiveLines ? 0 : 1;
}

// The help, and the label formats that Config.ini in the program folder gives now.
void printHelp(const QString& programFolder, std::FILE* out) {
    std::fputs(helpText, out);
    print(out, QStringLiteral("\n本店的电子秤条码 (") + IniFile(programFolder) + QStringLiteral("):"));
    // runGoodsCommand calls this outside its second try, so a Failure has to be caught here. Its
    // message then stands in place of the formats, and help still ends with 0.
    try {
        const ScaleLabels labels = readScaleLabels(programFolder);
        if (labels.isEmpty())
            print(out, QStringLiteral("  (没有设置)"));
        for (const QString& line : scaleFormatLines(labels))
            print(out, line);
    } catch (const Failure& failure) {
        print(out, QStringLiteral("  ") + failure.message());
    }
}

} // namespace

int runGoodsCommand(const QStringList& arguments, const QString& programFolder, std::FILE* out, std::FILE* err) {
    Command command;
    try {
        command = parsed(arguments);
    } catch (const Failure& failure) {
        print(err, QStringLiteral("corvane-goods: ") + failure.message() +
                       QStringLiteral("。用 corvane-goods --help 查看用法。"));
        return 2;
    }
    if (command.help) {
        printHelp(programFolder, out);
        return 0;
    }
    try {
        const QString database = toolDatabase(command.database, programFolder);
        if (command.action == u"scale-test")
            return runScaleTest(database, command, programFolder, out);
        return command.action == u"import" ? runImport(database, command, out, err)
                                           : runExport(database, command, out, err);
    } catch (const Failure& failure) {
        print(err, QStringLiteral("错误: ") + failure.message());
        return 1;
    }
}
