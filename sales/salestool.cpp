/*
 * Runs one command over the shop's database: list a day, reprint a receipt or slip, report a day,
 * export, or verify the chain. run() decides whether the outcome goes to the streams or a message
 * box. runCommand() takes out the options, has understood() check the shape of the command before
 * the database is opened, and calls the command's function. These functions throw Refusal for what
 * they cannot do, which becomes a message and status 1; status 2 means the arguments were not
 * understood.
 */
#include "sales/salestool.h"

#include "core/datekeys.h"
#include "core/failure.h"
#include "core/money.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "printing/lineprinter.h"
#include "printing/receipt.h"
#include "printing/refundreceipt.h"
#include "printing/shiftslip.h"
#include "sales/chaincheck.h"
#include "sales/dayreport.h"
#include "sales/salesexport.h"
#include "settings/configkeys.h"
#include "settings/tooldatabase.h"
#include "store/store.h"

#include <QDate>
#include <QSaveFile>
#include <QTextStream>

#include <functional>

namespace {

// The face the till sets for its printer at start-up: that of its printer-font label.
const auto printerFace = QStringLiteral("华文中宋");
// Handed to the three reprints, so that the paper shows it is a copy.
const auto copyMark = QStringLiteral("重印 ");

// The refusals of a command: said on err, exit status 1.
struct Refusal {
    QString message;
};

// The day given at this place, or today by the clock when there is none. The length and the
// calendar are both checked: 2026015 is too short and 20260230 is no day. Callers compare the keys
// as text, which gives the order of the dates only because all have eight digits.
QString dayArgument(const QStringList& arguments, qsizetype at, const Clock& clock) {
    if (arguments.size() <= at)
        return dayKey(clock.now().date());
    const QString text = arguments.at(at);
    if (text.size() != 8 || !QDate::fromString(text, QStringLiteral("yyyyMMdd")).isValid())
        throw Refusal{QStringLiteral("日期不对: ") + text + QStringLiteral(" (应为 yyyymmdd, 例如 20260105)")};
    return text;
}

// There is no default, so that a compiler can warn when a state is added and not handled here.
// BeingPrinted leaves the switch for the last line.
QString stateText(SaleState state, const QString& remark) {
    switch (state) {
    case SaleState::Settled:
        return QStringLiteral("已结算");
    case SaleState::Dropped:
        // Without a remark the blank after 已作废 would be left at the end; trimmed() takes it off.
        return (QStringLiteral("已作废 ") + remark).trimmed();
    case SaleState::BeingPrinted:
        break;
    }
    return QStringLiteral("打印中");
}

// The time of day of the stored "yyyy-MM-dd hh:mm:ss".
QString clockTime(const QString& timeText) {
    // The date's ten characters and a blank come before position 11: "2026-01-05 08:30:00" gives
    // "08:30:00".
    return timeText.mid(11);
}

// A table of the list: the fields padded to their widths in cells, the last one as it is.
QString listRow(const QList<int>& widths, const QStringList& fields) {
    // The fields must be one more than the widths, as the last one is read at the index
    // widths.size(). The table of sales has seven widths for eight fields, that of returns eight
    // for nine.
    QString line;
    for (qsizetype i = 0; i < widths.size(); ++i)
        line += padToCells(fields.at(i), widths.at(i));
    return line + fields.at(widths.size());
}

// The day's sales, then its returns under a table of their own.
void list(Store& store, const QString& day, QTextStream& out) {
    const QList<SaleRecord> sales = store.salesOfDays(day, day);
    // A database the till has not yet given its tables of returns counts as one without returns;
    // being opened read-only, it cannot be given them here.
    const QList<ReturnRecord> returns = store.returnsOn() ? store.returnsOfDays(day, day) : QList<ReturnRecord>();
    // Sales and returns are listed whatever their state, so a day with nothing but dropped ones is
    // not refused.
    if (sales.isEmpty() && returns.isEmpty())
        throw Refusal{QStringLiteral("销售记录中没有这一天: ") + day};
    if (!sales.isEmpty()) {
        const QList<int> widths{8, 10, 10, 12, 12, 12, 12};
        out << listRow(widths, {QStringLiteral("单号"), QStringLiteral("时间"), QStringLiteral("操作员"),
                                QStringLiteral("合计"), QStringLiteral("现金"), QStringLiteral("支票"),
                                QStringLiteral("刷卡"), QStringLiteral("状态")})
            << Qt::endl;
        for (const SaleRecord& sale : sales)
            out << listRow(widths, {QString::number(sale.number), clockTime(sale.timeText), sale.operatorName,
                                    moneyText(sale.goodsTotal), moneyText(sale.cash), moneyText(sale.cheque),
                                    moneyText(sale.card), stateText(sale.state, sale.remark)})
                << Qt::endl;
    }
    if (returns.isEmpty())
        return;
    // The empty line parts the two tables, so it is left out when the returns stand alone.
    if (!sales.isEmpty())
        out << Qt::endl;
    const QList<int> widths{8, 8, 10, 10, 12, 12, 12, 12};
    out << listRow(widths, {QStringLiteral("退货号"), QStringLiteral("原单号"), QStringLiteral("时间"),
                            QStringLiteral("操作员"), QStringLiteral("退款"), QStringLiteral("现金"),
                            QStringLiteral("支票"), QStringLiteral("刷卡"), QStringLiteral("状态")})
        << Qt::endl;
    for (const ReturnRecord& record : returns)
        out << listRow(widths,
                       {QString::number(record.number), QString::number(record.saleNumber), clockTime(record.timeText),
                        record.operatorName, moneyText(record.total), moneyText(record.cash), moneyText(record.cheque),
                        moneyText(record.card), stateText(record.state, record.remark)})
            << Qt::endl;
}

// The number an argument gives, or the last settled one with --last (or none given).
int numberArgument(const QStringList& arguments, qsizetype at, const std::function<std::optional<int>()>& last,
                   const QString& noneYet, const QString& wrong) {
    if (arguments.size() <= at || arguments.at(at) == QStringLiteral("--last")) {
        // The last number comes as a function, so the store is asked for it only when no number
        // was given.
        const std::optional<int> number = last();
        if (!number)
            throw Refusal{noneYet};
        return *number;
    }
    bool ok = false;
    const int number = arguments.at(at).toInt(&ok);
    // toInt() fails for text that is no whole number and for one too large for an int. Zero and
    // negative numbers can be read but are refused as well.
    if (!ok || number <= 0)
        throw Refusal{wrong + arguments.at(at)};
    return number;
}

void reprintReturn(Store& store, const QStringList& arguments, LinePrinter& printer, QTextStream& out) {
    if (!store.returnsOn())
        throw Refusal{QStringLiteral("这个数据库还没有退货记录 (退货单, 退货明细): 收银程序打开它时会建立")};
    // The number stands at place 2, behind reprint and --return; in a reprint of a sale it stands
    // at place 1.
    const int number = numberArgument(
        arguments, 2, [&] { return store.lastSettledReturnNumber(); }, QStringLiteral("还没有结算过的退货单"),
        QStringLiteral("退货号不对: "));
    const std::optional<ReturnRecord> record = store.returnRecord(number);
    if (!record)
        throw Refusal{QStringLiteral("没有这张退货单: ") + QString::number(number)};
    // A number typed in may be that of a dropped or unfinished return, which has no receipt to
    // copy. This test stands before the printer is touched, so a refusal leaves no begun document.
    if (record->state != SaleState::Settled)
        throw Refusal{QStringLiteral("退货单 ") + QString::number(number) +
                      QStringLiteral(" 没有结算, 没有小票可以重印")};
    printer.setFontFace(printerFace);
    PrintRefundReceipt(printer, *record, QStringLiteral("Corvane 重印 退货单 ") + QString::number(number), copyMark);
    out << QStringLiteral("已重印退货单 ") << number << QStringLiteral(" (") << record->timeText << QStringLiteral(")")
        << Qt::endl;
}

void reprint(Store& store, const QStringList& arguments, LinePrinter& printer, ReceiptNumber receiptNumber,
             QTextStream& out) {
    // Has to come first: read as a number of a sale, "--return" would be refused as a wrong one.
    if (arguments.size() > 1 && arguments.at(1) == QStringLiteral("--return")) {
        reprintReturn(store, arguments, printer, out);
        return;
    }
    const std::optional<int> number = numberArgument(
        arguments, 1, [&] { return store.lastSettledSaleNumber(); }, QStringLiteral("还没有结算过的销售单"),
        QStringLiteral("单号不对: "));
    const std::optional<SaleRecord> sale = store.sale(*number);
    if (!sale)
        throw Refusal{QStringLiteral("没有这张销售单: ") + QString::number(*number)};
    // As with returns, only a settled sale can be copied, and the printer is not used before that
    // is known.
    if (sale->state != SaleState::Settled)
        throw Refusal{QStringLiteral("销售单 ") + QString::number(*number) +
                      QStringLiteral(" 没有结算, 没有小票可以重印")};
    printer.setFontFace(printerFace);
    PrintReceipt(printer, *sale, QStringLiteral("Corvane 重印 销售单 ") + QString::number(*number), copyMark,
                 receiptNumber);
    out << QStringLiteral("已重印销售单 ") << *number << QStringLiteral(" (")
        << sale->time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) << QStringLiteral(")") << Qt::endl;
}

// A 交班单 again, from the figures written at its handover and the records it counted.
void reprintShift(Store& store, const QStringList& arguments, LinePrinter& printer, QTextStream& out) {
    if (!store.shiftsOn())
        throw Refusal{QStringLiteral("这个数据库还没有班次记录 (班次, 存取款): 收银程序打开它时会建立")};
    const int number = numberArgument(
        arguments, 1, [&] { return store.lastHandedOverShiftNumber(); }, QStringLiteral("还没有交班的班次"),
        QStringLiteral("班次号不对: "));
    const std::optional<Shift> shift = store.shift(number);
    if (!shift)
        throw Refusal{QStringLiteral("没有这个班次: ") + QString::number(number)};
    // A shift still open has no end and no counted cash, so there are no figures for a slip.
    if (shift->state != ShiftState::HandedOver)
        throw Refusal{QStringLiteral("班次 ") + QString::number(number) +
                      QStringLiteral(" 还没有交班, 没有交班单可以重印")};
    printer.setFontFace(printerFace);
    PrintHandoverSlip(printer, *shift, shiftFigures(store.shiftRecords(*shift)), {},
                      QStringLiteral("Corvane 重印 交班单 ") + QString::number(number), copyMark);
    out << QStringLiteral("已重印交班单 ") << number << QStringLiteral(" (") << shift->operatorName
        << QStringLiteral(", ") << shift->startText << QStringLiteral(" - ") << shift->endText << QStringLiteral(")")
        << Qt::endl;
}

// Gathers what dayReport() needs and then fills in the parts it leaves empty. Each group of tables
// may be lacking in a database, so the store is asked whether it has them before they are read.
DayReport reportOf(Store& store, const QString& day) {
    const QList<SaleRecord> sales = store.journalOn() ? store.salesOfDays(day, day) : QList<SaleRecord>();
    const QList<ReturnRecord> returns = store.returnsOn() ? store.returnsOfDays(day, day) : QList<ReturnRecord>();
    const std::optional<double> takings = store.firstTakingsOf(day);
    const std::optional<QString> firstDay = store.journalOn() ? store.firstJournalDay() : std::nullopt;
    // True when the journal has nothing of the day and began later or not at all. With a first day
    // of 20260110, 20260105 lies before it, but an empty 20260112 does not: that day gets a full
    // report of zeros held against 业绩.
    const bool beforeJournal = sales.isEmpty() && returns.isEmpty() && (!firstDay || day < *firstDay);
    // A row of 业绩 is enough for a report, be it of a day before the journal or of one whose sales
    // are not in it. Only a day with neither is refused.
    if (sales.isEmpty() && returns.isEmpty() && !takings)
        throw Refusal{QStringLiteral("没有这一天的销售: ") + day};
    DayReport report = dayReport(day, sales, returns, takings, beforeJournal);
    if (store.shiftsOn()) {
        // The shifts are asked for by date and the movements by key, so the key is turned back
        // into a date here.
        const QDate date = QDate::fromString(day, QStringLiteral("yyyyMMdd"));
        report.shifts = store.shiftsOfDays(date, date);
        report.cashMovements = store.cashMovementsOfDays(day, day);
    }
    if (store.chainOn()) {
        // A day without chained records leaves chain unset, so that the report prints no line for
        // it instead of a count of 0.
        if (const ChainDay chain = store.chainOfDay(day); chain.records > 0)
            report.chain = chain;
    }
    return report;
}

void printLines(LinePrinter& printer, const QString& jobName, const QStringList& lines) {
    printer.setFontFace(printerFace);
    // When a line or the end of the document fails, what was begun is discarded before the error
    // goes on, so that no half report is left with the printer. The bare throw passes on the same
    // exception for runCommand() to report.
    try {
        printer.setJobName(jobName);
        for (const QString& line : lines)
            printer.PrintLine(line);
        printer.EndDocument();
    } catch (...) {
        printer.discardDocument();
        throw;
    }
}

void exportSales(Store& store, const QStringList& arguments, const Clock& clock, QTextStream& out) {
    // understood() lets export through only with four arguments, so both days and the file at
    // place 3 are there and the default of today is not used.
    const QString from = dayArgument(arguments, 1, clock);
    const QString to = dayArgument(arguments, 2, clock);
    if (from > to)
        throw Refusal{QStringLiteral("起始日期晚于结束日期: ") + from + QStringLiteral(" ") + to};
    const QList<SaleRecord> sales = store.salesOfDays(from, to);
    const QList<ReturnRecord> returns = store.returnsOn() ? store.returnsOfDays(from, to) : QList<ReturnRecord>();
    // Asked before the file is opened, so that a span with nothing settled does not replace an
    // earlier export with a bare header.
    if (std::none_of(sales.begin(), sales.end(),
                     [](const SaleRecord& sale) { return sale.state == SaleState::Settled; }) &&
        std::none_of(returns.begin(), returns.end(),
                     [](const ReturnRecord& record) { return record.state == SaleState::Settled; }))
        throw Refusal{QStringLiteral("这段日期没有结算过的销售: ") + from + QStringLiteral(" - ") + to};
    // QSaveFile writes to a temporary file and puts it in place of the target only at commit(), so
    // an export that fails leaves an existing file as it was.
    QSaveFile file(arguments.at(3));
    // The conditions stop at the first step that fails, so errorString() tells of that one.
    if (!file.open(QIODevice::WriteOnly) || file.write(salesCsv(sales, returns)) < 0 || !file.commit())
        throw Refusal{QStringLiteral("无法写入文件: ") + arguments.at(3) + QStringLiteral(" (") + file.errorString() +
                      QStringLiteral(")")};
    out << QStringLiteral("已导出到 ") << arguments.at(3) << Qt::endl;
}

// The whole chain, or the records of the days from one key to another; exit status 1 when
// something does not match.
int verify(Store& store, const QStringList& arguments, const Clock& clock, QTextStream& out) {
    if (!store.chainOn())
        throw Refusal{QStringLiteral("这个数据库还没有校验链 (校验链, 校验链起点): 收银程序打开它时会建立")};
    // As text these two stand below and above the key of any day, so the whole chain is checked
    // when no days are given.
    QString from = QStringLiteral("00000000");
    QString to = QStringLiteral("99999999");
    // understood() lets verify through with one argument or three, so the days come as a pair or
    // not at all.
    if (arguments.size() == 3) {
        from = dayArgument(arguments, 1, clock);
        to = dayArgument(arguments, 2, clock);
        if (from > to)
            throw Refusal{QStringLiteral("起始日期晚于结束日期: ") + from + QStringLiteral(" ") + to};
    }
    const ChainCheck check = checkChain(store, from, to);
    out << chainCheckLines(check).join(u'\n') << Qt::endl;
    // A mismatch is a finding, not a refusal: it is printed on out like a good result, and only
    // the status differs.
    return check.intact() ? 0 : 1;
}

// Checks the command's name and the number of arguments, the name included: "list 20260105" counts
// 2. Whether a day or number is right is left to the command's function. The options must be out
// of the list by now, or they would be counted too.
bool understood(const QStringList& arguments) {
    if (arguments.isEmpty())
        return false;
    const QString& command = arguments.first();
    const qsizetype count = arguments.size();
    if (command == QStringLiteral("list"))
        return count <= 2;
    // "reprint --return" alone counts 2 and means the last return. A third argument is taken only
    // behind --return.
    if (command == QStringLiteral("reprint"))
        return count <= 2 || (count == 3 && arguments.at(1) == QStringLiteral("--return"));
    if (command == QStringLiteral("day"))
        return count <= 2;
    if (command == QStringLiteral("export"))
        return count == 4;
    if (command == QStringLiteral("verify"))
        return count == 1 || count == 3;
    if (command == QStringLiteral("shift"))
        return count <= 2;
    return false;
}

} // namespace

QString salesToolHelp() {
    return QStringLiteral("用法: corvane-sales [--db 数据库文件] 命令\n"
                          "查看本店的销售记录; 数据库由程序文件夹中 Config.ini 的 数据库路径 指定, 或用 --db 指定。\n"
                          "数据库中的数据不会被修改。\n"
                          "\n"
                          "命令:\n"
                          "  list [日期]                  列出这一天的销售单和退货单 (默认今天)\n"
                          "  reprint [单号 | --last]      从销售记录重印小票, 第一行标明 \"重印\" (默认最后一张)\n"
                          "  reprint --return [退货号 | --last]\n"
                          "                               重印退货单 (默认最后一张)\n"
                          "  day [日期] [--print]         日结: 销售单数, 商品合计, 现金, 支票, 刷卡, 找零,\n"
                          "                               有退货时: 销售、退货和净额, 钱箱应有现金, 售出商品,\n"
                          "                               与业绩是否相符, 当天的班次和存取款; --print 同时打印\n"
                          "  shift [班次号]               重印交班单 (默认最后交班的班次)\n"
                          "  export 起始日期 结束日期 文件.csv\n"
                          "                               导出每一行销售明细和退货明细 (退货的数量和小计为负数;\n"
                          "                               UTF-8 带 BOM, 表格程序可直接打开)\n"
                          "  verify [起始日期 结束日期]   核对校验链: 每条记录的内容与校验值, 前后是否相接,\n"
                          "                               每天的业绩与校验链中的记录是否相符 (默认全部);\n"
                          "                               完好时退出状态为 0, 否则为 1\n"
                          "\n"
                          "日期写作 yyyymmdd, 例如 20260105。\n"
                          "加上 --message, 结果显示在消息框中 (供桌面菜单使用)。\n");
}

// Looks for the words anywhere in the arguments as given, before they are parsed. It may say yes
// without need, as for an export to a file named shift, but it misses no command that prints or
// shows a box.
bool salesToolNeedsToolkit(const QStringList& arguments) {
    return arguments.contains(QStringLiteral("reprint")) || arguments.contains(QStringLiteral("shift")) ||
           arguments.contains(QStringLiteral("--print")) || arguments.contains(QStringLiteral("--message"));
}

int SalesTool::run(const QStringList& given) {
    QStringList arguments = given;
    // The option is taken out before the dialogs are asked about, so without dialogs the command
    // still runs and answers on the streams.
    if (arguments.removeAll(QStringLiteral("--message")) == 0 || !dialogs)
        return runCommand(arguments);
    QString said;
    QTextStream saying(&said);
    // A second tool with the same folder, printer and clock, but with one text behind both of its
    // streams, so that results and errors reach the box in the order they were written.
    SalesTool quiet{programFolder, printer, clock, saying, saying};
    const int status = quiet.runCommand(arguments);
    // Comes before the text is read, so that the box shows all that was written.
    saying.flush();
    // Status 1 and 2 both get the critical icon; for arguments that were not understood, the box
    // shows the help.
    dialogs->showMessage(said.trimmed(), QStringLiteral("提示"),
                         status == 0 ? Dialogs::Icon::Information : Dialogs::Icon::Critical);
    return status;
}

int SalesTool::runCommand(QStringList arguments) {
    std::optional<QString> database;
    try {
        // The options are dealt with before understood() counts the arguments, and on a list taken
        // by value, so the caller's own stays whole.
        database = takeDatabaseOption(arguments);
    } catch (const Failure&) {
        // A Failure here concerns the arguments, so it ends with the help and status 2. One thrown
        // later ends with its own message and status 1.
        err << salesToolHelp();
        return 2;
    }
    const bool print = arguments.removeAll(QStringLiteral("--print")) > 0;
    // The order matters: first() must not be called on an empty list, and understood() turns that
    // down before it is reached. --print goes with day only; elsewhere it is refused, not ignored.
    if (!understood(arguments) || (print && arguments.first() != QStringLiteral("day"))) {
        err << salesToolHelp();
        return 2;
    }
    try {
        Store store;
        // The help says that the data is not changed, and opening the database read-only is what
        // holds every command to it.
        store.open(toolDatabase(database, programFolder), Store::Access::ReadOnly);
        const QString& command = arguments.first();
        // Only day can do without the journal, as reportOf() can still show what 业绩 has of the
        // day.
        if (command != QStringLiteral("day") && !store.journalOn())
            throw Refusal{QStringLiteral("这个数据库还没有销售记录 (销售单, 销售明细): 收银程序打开它时会建立")};
        if (command == QStringLiteral("list")) {
            list(store, dayArgument(arguments, 1, clock), out);
        } else if (command == QStringLiteral("reprint")) {
            // The copy carries the number as the till's receipts do.
            reprint(store, arguments, printer,
                    readExtensionSettings(programFolder).on ? ReceiptNumber::Printed : ReceiptNumber::Left, out);
        } else if (command == QStringLiteral("day")) {
            const QString day = dayArgument(arguments, 1, clock);
            // The lines are made once, so the paper and the screen agree. They go to out first, so
            // the report can still be read when the printer fails.
            const QStringList lines = dayReportLines(reportOf(store, day));
            out << lines.join(u'\n') << Qt::endl;
            if (print)
                printLines(printer, QStringLiteral("Corvane 日结 ") + day, lines);
        } else if (command == QStringLiteral("shift")) {
            reprintShift(store, arguments, printer, out);
        } else if (command == QStringLiteral("verify")) {
            // Returns its own status, because a chain that does not match throws nothing and would
            // otherwise end in 0.
            return verify(store, arguments, clock, out);
        } else {
            // understood() knows six commands and five are handled above, so only export is left.
            // A new command needs a branch here as well as its line there, or it would run as an
            // export.
            exportSales(store, arguments, clock, out);
        }
        return 0;
    } catch (const Refusal& refusal) {
        err << refusal.message << Qt::endl;
    } catch (const Failure& failure) {
        err << failure.message() << Qt::endl;
    }
    // Reached only after one of the two messages above.
    return 1;
}
