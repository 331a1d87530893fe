/*
 * Runs the sales tool against a shop built for each test and compares its text, printed documents,
 * exported file and exit status with fixed expectations. Most tests fill the journal with the same
 * few sales, add returns where they matter, call the tool through one helper that captures both
 * streams, and compare whole lines. The receipt test instead rings up a sale through the till
 * program and then reprints it. Sale and return numbers follow the order in which the fixtures
 * insert them, so returns must be added after the sales they refer to. Changing one price, time or
 * payment in the fixtures shifts totals in several tests at once.
 */
#include "app/program.h"
#include "sales/salestool.h"
#include "store/store.h"
#include "support/journalsales.h"
#include "support/testshop.h"
#include "support/textfiles.h"
#include "support/windowcontrols.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextStream>

namespace {

// The separator between blocks of the day report and of the refund receipt. The comparisons are
// exact, so its 51 dashes must match the width the tool prints.
const QString rule(51, u'-');

struct Run {
    int status = 0;
    QString out;
    QString err;
};

// Gives the tool no dialogs, unlike the desktop test, so that results arrive in out and refusals
// in err. The printer comes from the caller and not from the shop: a test can then count the
// documents of this run alone, apart from receipts printed earlier. The clock is the shop's, so a
// command without a date works on the day the test has set.
Run runTool(TestShop& shop, RecordingPrinter& printer, const QStringList& arguments) {
    Run run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    SalesTool tool{shop.folder(), printer, shop.clock, out, err};
    run.status = tool.run(arguments);
    return run;
}

SaleLine line(double number, const QString& name, double quantity, double price) {
    return {number, name, quantity, price};
}

// With settle false the sale is written and then dropped. It still uses up a sale number, and that
// is why the sale after the dropped number 3 is number 4.
void addSale(Store& store, const QDateTime& time, const QList<SaleLine>& lines, double cash, double cheque, double card,
             bool settle = true) {
    addJournalSale(store, {.time = time, .lines = lines, .cash = cash, .cheque = cheque, .card = card},
                   settle ? SaleEnd::Settled : SaleEnd::Dropped);
}

// Two days of journal: on 5 January three sales settled and one dropped; on 6 January one
// sale whose takings row was changed by hand. 4 January has takings from before the journal.
void fillJournal(TestShop& shop) {
    // Only a takings row goes in for this day, with no sale behind it. The day report has to
    // recognise such a day and show its 88.80 without any detail of sales.
    shop.addTakings(QStringLiteral("20260104"), 88.8);
    Store store;
    store.open(shop.databasePath());
    const QDate fifth(2026, 1, 5);
    // Sale 1 comes to 2 × 2.50 + 4.00 = 9.00; with 10.00 paid in cash the change is 1.00. The
    // sales are numbered 1 to 5 in the order of these calls, and other tests use those numbers
    // directly, so a new sale belongs at the end.
    addSale(store, QDateTime(fifth, QTime(9, 0, 0)),
            {line(7, QStringLiteral("可乐"), 2, 2.5), line(12, QStringLiteral("面包"), 1, 4)}, 10, 0, 0);
    addSale(store, QDateTime(fifth, QTime(10, 30, 0)), {line(7, QStringLiteral("可乐"), 1, 2.5)}, 0, 0, 2.5);
    addSale(store, QDateTime(fifth, QTime(11, 0, 0)), {line(12, QStringLiteral("面包"), 5, 4)}, 20, 0, 0, false);
    // Sale 4 mixes tenders: 3 × 4.00 = 12.00 against 5.00 cash and 10.00 by cheque, leaving 3.00
    // change. The change comes out of the drawer although the cash alone did not cover the sale.
    addSale(store, QDateTime(fifth, QTime(15, 45, 10)), {line(12, QStringLiteral("面包"), 3, 4)}, 5, 10, 0);
    addSale(store, QDateTime(QDate(2026, 1, 6), QTime(8, 0, 0)),
            {line(30, QStringLiteral("纸巾, 大包"), 1, 6.6), line(31, QStringLiteral("(商品已删除)"), 2, 0)}, 10, 0, 0);
    // Has to run after the sale of 6 January is settled, as the UPDATE needs that day's takings
    // row. The sale is worth 6.60, so the row is then 93.40 too high.
    shop.exec(QStringLiteral("UPDATE 业绩 SET 销售额 = 100 WHERE 日期 = '20260106'"));
}

// Goes through the store's two steps: beginReturn records the return and yields its number, then
// settleReturn or dropReturn ends it. The sale must already exist, because the result of
// saleReturns is dereferenced without a check. Cash and card should add up to the sum of the line
// amounts, as they do in the calls here: 2.50 + 4.00 = 6.50 for the first return. The day is fixed
// to 5 January whatever the shop's clock says.
void addReturn(Store& store, int saleNumber, const QTime& time, const QList<ReturnLine>& lines, double cash,
               double card, bool settle = true) {
    ReturnRecord record;
    record.saleNumber = saleNumber;
    record.time = QDateTime(QDate(2026, 1, 5), time);
    record.dayKey = QStringLiteral("20260105");
    record.operatorName = QStringLiteral("Default");
    record.lines = lines;
    for (const ReturnLine& each : lines)
        record.total += each.amount;
    record.cash = cash;
    record.card = card;
    // What has already come back on the sale is read afresh for each call and handed over with the
    // new return, so earlier returns of the same sale are taken into account.
    const std::optional<int> number = store.beginReturn(record, store.saleReturns(saleNumber)->soFar);
    QVERIFY(number);
    if (settle)
        store.settleReturn(*number, QStringLiteral("recorded/2"), QString());
    else
        store.dropReturn(*number, QStringLiteral("打印失败: 打印机出错"));
}

// Returns on 5 January after the sales of fillJournal: one of each line of sale 1 in cash, the
// 可乐 of sale 2 to the card, and one of sale 4 whose refund receipt failed.
void fillReturns(TestShop& shop) {
    Store store;
    store.open(shop.databasePath());
    addReturn(store, 1, QTime(16, 0, 0),
              {{1, 7, QStringLiteral("可乐"), 1, 2.5, 2.5}, {2, 12, QStringLiteral("面包"), 1, 4, 4}}, 6.5, 0);
    addReturn(store, 2, QTime(16, 30, 0), {{1, 7, QStringLiteral("可乐"), 1, 2.5, 2.5}}, 0, 2.5);
    addReturn(store, 4, QTime(17, 0, 0), {{1, 12, QStringLiteral("面包"), 1, 4, 4}}, 4, 0, false);
}

// The report's last line: the day's records in the journal's chain and its last hash, as
// the chain's table holds them.
QString chainLine(TestShop& shop, const QString& day) {
    // The hash changes with the journal, so it can't be written into the expectations and is read
    // from the table instead. The highest 序号 of the day is the end of its chain; the report shows
    // just the first 16 characters of that hash.
    const QString last =
        shop.value(QStringLiteral("SELECT 校验 FROM 校验链 WHERE 日期 = ? ORDER BY 序号 DESC LIMIT 1"), {day})
            .toString();
    // Rows of the kind 起点 belong to the chain but stand for no sale or return, so they are left
    // out of the count.
    const int records =
        shop.value(QStringLiteral("SELECT count(*) FROM 校验链 WHERE 日期 = ? AND 类别 <> '起点'"), {day}).toInt();
    return QStringLiteral("日终校验: %1 条记录 ").arg(records) + last.left(16);
}

// Lets a test show that a file kept its content byte for byte by hashing it before and after a
// run.
QByteArray fileHash(const QString& path) {
    return QCryptographicHash::hash(fileBytes(path), QCryptographicHash::Sha256);
}

} // namespace

// QTest runs the private slots in the order declared here, and a slot ending in _data supplies the
// rows for the test of the same name. Each test builds its own shop, so none relies on what
// another left behind.
class SalesToolTest : public QObject {
    Q_OBJECT
private slots:
    void reprintIsTheOriginalReceiptMarkedAsACopy_data();
    void reprintIsTheOriginalReceiptMarkedAsACopy();
    void dayReportOfAFixedDay();
    void dayReportSaysWhatTheTakingsRowSays_data();
    void dayReportSaysWhatTheTakingsRowSays();
    void dayReportWithReturnsShowsSalesReturnsAndNet();
    void listShowsEverySaleOfTheDay();
    void listShowsTheReturnsBesideTheSales();
    void reprintOfARefundReceipt();
    void exportReadsBackLineForLine();
    void refusalsChangeNothing_data();
    void refusalsChangeNothing();
    void desktopActionsReprintAndCloseTheDay();
    void findsTheDatabaseAsTheTillDoesWritingNothing();
};

void SalesToolTest::reprintIsTheOriginalReceiptMarkedAsACopy_data() {
    QTest::addColumn<QString>("extensions");
    QTest::addColumn<QString>("barcode");
    // An empty barcode also tells the test that no sale number is expected on the receipt.
    QTest::newRow("the plain receipt") << QString() << QString();
    QTest::newRow("with the shop extensions the copy carries the number and its barcode too")
        << QStringLiteral("扩展功能=1\r\n") << QStringLiteral("XS1");
}

void SalesToolTest::reprintIsTheOriginalReceiptMarkedAsACopy() {
    QFETCH(QString, extensions);
    QFETCH(QString, barcode);
    TestShop shop;
    // Written before the program starts, so that the sale is made under the old shop name and
    // footer. The second write further down replaces both, which makes a reprint that took its
    // text from the current settings fail the comparison.
    writeFile(shop.iniPath(),
              gbk(QStringLiteral("[系统设置]\r\n商店名称=小店\r\n附言=谢谢惠顾\\n欢迎再来\r\n") + extensions));
    shop.addArticle(7, QStringLiteral("可乐"), 2.5);
    shop.addArticle(12, QStringLiteral("面包"), 4);
    {
        // The inner block ends the program before Config.ini is rewritten and the tool opens the
        // same shop. Article 7 is scanned twice with article 12 in between, so the receipt also
        // covers an article that comes back after another one.
        Program program(shop.platform, shop.folder());
        QVERIFY(program.start());
        const TerminalControls ui(program.main());
        for (const QString& scan : {QStringLiteral("7"), QStringLiteral("12"), QStringLiteral("7")}) {
            ui.Text1->setText(scan);
            QTest::keyClick(ui.Text1, Qt::Key_Return);
        }
        ui.Text2->setText(QStringLiteral("20"));
        ui.Command1->click();
    }
    QCOMPARE(shop.printer.documents.size(), 1);
    const QStringList original = shop.printer.lastDocumentLines();
    QCOMPARE(original.contains(QStringLiteral("单号: 1")), !barcode.isEmpty());
    QCOMPARE(shop.printer.documents.first().barcode, barcode);
    // What Config.ini says now does not change what was printed then.
    writeFile(shop.iniPath(), gbk(QStringLiteral("[系统设置]\r\n商店名称=新店名\r\n附言=\r\n") + extensions));
    // Three days later, a copy carrying today's date in place of the sale's would differ from the
    // original.
    shop.clock.time = shop.clock.time.addDays(3);

    // There is one sale in the shop, so --last and the number 1 must lead to the same receipt.
    for (const QStringList& arguments : {QStringList{QStringLiteral("reprint"), QStringLiteral("--last")},
                                         QStringList{QStringLiteral("reprint"), QStringLiteral("1")}}) {
        RecordingPrinter printer;
        const Run run = runTool(shop, printer, arguments);
        QCOMPARE(run.status, 0);
        QCOMPARE(printer.documents.size(), 1);
        QStringList copy = printer.lastDocumentLines();
        // The heading is the one line allowed to differ: it gains 重印 and must still name 小店, not
        // 新店名. Once checked, it is replaced by the original heading, so that the rest can be
        // compared as a whole.
        QCOMPARE(copy.first(), QStringLiteral("重印 欢迎光临小店"));
        copy.first() = original.first();
        QCOMPARE(copy, original);
        QCOMPARE(printer.documents.first().barcode, barcode);
    }
}

void SalesToolTest::dayReportOfAFixedDay() {
    TestShop shop;
    fillJournal(shop);
    // The figures come from the settled sales 1, 2 and 4: goods 9.00 + 2.50 + 12.00 = 23.50, cash
    // 10.00 + 5.00 = 15.00, change 1.00 + 3.00 = 4.00, so the drawer should hold 11.00. Bread is 1
    // + 3 = 4 pieces and 可乐 2 + 1 = 3. The dropped sale 3 adds no money or goods, yet it counts as
    // 作废 and as a record in the chain.
    const QStringList expected{
        QStringLiteral("日结 2026年01月05日"),
        rule,
        QStringLiteral("销售单数: 3"),
        QStringLiteral("商品合计: 23.50元"),
        QStringLiteral("现金: 15.00元"),
        QStringLiteral("支票: 10.00元"),
        QStringLiteral("刷卡: 2.50元"),
        QStringLiteral("找零: 4.00元"),
        QStringLiteral("钱箱应有现金: 11.00元"),
        QStringLiteral("作废单数: 1"),
        rule,
        QStringLiteral("商品                    数量        金额"),
        QStringLiteral("面包") + QString(20, u' ') + QStringLiteral("4") + QString(11, u' ') + QStringLiteral("16.00"),
        QStringLiteral("可乐") + QString(20, u' ') + QStringLiteral("3") + QString(11, u' ') + QStringLiteral("7.50"),
        rule,
        QStringLiteral("业绩: 23.50元, 与销售记录相符"),
        rule,
        // Three sales settled and one dropped.
        QStringLiteral("日终校验: 4 条记录 ") + chainLine(shop, QStringLiteral("20260105")).right(16),
    };
    // Guards the expectation itself. Without a hash the chain line would be just its 12 characters
    // of text for a one-digit count, and right(16) would come out too short.
    QCOMPARE(chainLine(shop, QStringLiteral("20260105")).right(16).size(), 16);
    RecordingPrinter printer;
    // No date is given, so the day comes from the shop's clock, which stands at 5 January. Showing
    // the report must not print; the second run names the same day and sends identical lines to
    // the printer.
    const Run shown = runTool(shop, printer, {QStringLiteral("day")});
    QCOMPARE(shown.status, 0);
    QCOMPARE(shown.out.split(u'\n', Qt::SkipEmptyParts), expected);
    QVERIFY(printer.documents.isEmpty());
    const Run printed =
        runTool(shop, printer, {QStringLiteral("day"), QStringLiteral("20260105"), QStringLiteral("--print")});
    QCOMPARE(printed.status, 0);
    QCOMPARE(printer.documents.size(), 1);
    QCOMPARE(printer.lastDocumentLines(), expected);
}

void SalesToolTest::dayReportSaysWhatTheTakingsRowSays_data() {
    QTest::addColumn<QString>("day");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("chained");
    // The report compares the takings row with the sum of the journal: 100.00 − 6.60 = 93.40. The
    // expected lines are the end of the report, without the chain line, which can't be known until
    // a shop exists.
    QTest::newRow("a day whose takings row was changed disagrees by the difference")
        << QStringLiteral("20260106")
        << QStringList{QStringLiteral("业绩: 100.00元, 与销售记录不符 (相差 93.40元)"), rule} << true;
    QTest::newRow("a day from before the journal says so and shows its takings, and has no chain to end with")
        << QStringLiteral("20260104")
        << QStringList{QStringLiteral("本日早于销售记录, 没有每笔销售的明细"), QStringLiteral("业绩: 88.80元"), rule}
        << false;
}

void SalesToolTest::dayReportSaysWhatTheTakingsRowSays() {
    QFETCH(QString, day);
    QFETCH(QStringList, lines);
    QFETCH(bool, chained);
    TestShop shop;
    fillJournal(shop);
    // The hash belongs to the journal just filled, so this line can be added only now. A day
    // without a chain ends with the separator instead.
    if (chained)
        lines << chainLine(shop, day);
    RecordingPrinter printer;
    const Run run = runTool(shop, printer, {QStringLiteral("day"), day});
    QCOMPARE(run.status, 0);
    const QStringList shown = run.out.split(u'\n', Qt::SkipEmptyParts);
    // Compares as many lines from the end as are expected, leaving the upper part of the report to
    // the other tests.
    QCOMPARE(shown.mid(shown.size() - lines.size()), lines);
}

// Per tender the day's sales, its returns and the net; the drawer after the cash refunds; the
// articles net of what came back; 业绩 against the net.
void SalesToolTest::dayReportWithReturnsShowsSalesReturnsAndNet() {
    TestShop shop;
    fillJournal(shop);
    fillReturns(shop);
    // Returns 1 and 2 give back 6.50 + 2.50 = 9.00, so the net is 23.50 − 9.00 = 14.50. The drawer
    // loses just the cash refund: 15.00 − 4.00 − 6.50 = 4.50, while the card refund brings 刷卡 to
    // 0.00. Bread drops from 4 to 3 and 可乐 from 3 to 1. Return 3 was dropped and shows up solely
    // under 作废退货单数.
    const QStringList expected{
        QStringLiteral("日结 2026年01月05日"),
        rule,
        QStringLiteral("销售单数: 3"),
        QStringLiteral("退货单数: 2"),
        QString(12, u' ') + QStringLiteral("销售        退货        净额"),
        QStringLiteral("商品合计    23.50       9.00        14.50"),
        QStringLiteral("现金        15.00       6.50        8.50"),
        QStringLiteral("支票        10.00       0.00        10.00"),
        QStringLiteral("刷卡        2.50        2.50        0.00"),
        QStringLiteral("找零        4.00") + QString(20, u' ') + QStringLiteral("4.00"),
        QStringLiteral("钱箱应有现金: 4.50元"),
        QStringLiteral("作废单数: 1"),
        QStringLiteral("作废退货单数: 1"),
        rule,
        QStringLiteral("商品                    数量        金额"),
        QStringLiteral("面包") + QString(20, u' ') + QStringLiteral("3") + QString(11, u' ') + QStringLiteral("12.00"),
        QStringLiteral("可乐") + QString(20, u' ') + QStringLiteral("1") + QString(11, u' ') + QStringLiteral("2.50"),
        rule,
        QStringLiteral("业绩: 14.50元, 与销售记录相符"),
        rule,
        chainLine(shop, QStringLiteral("20260105")),
    };
    RecordingPrinter printer;
    const Run shown = runTool(shop, printer, {QStringLiteral("day"), QStringLiteral("20260105")});
    QCOMPARE(shown.status, 0);
    QCOMPARE(shown.out.split(u'\n', Qt::SkipEmptyParts), expected);
    // A day with returns alone: 业绩 holds the refunds as a negative day.
    shop.clock.time = shop.clock.time.addDays(2);
    Store store;
    store.open(shop.databasePath());
    ReturnRecord later;
    // Two of the three breads of sale 4 come back on 7 January. The refund counts on the day of
    // the return, not on that of the sale, so a day with no sales ends with −8.00 in the drawer
    // and in 业绩.
    later.saleNumber = 4;
    later.time = shop.clock.time;
    later.dayKey = QStringLiteral("20260107");
    later.operatorName = QStringLiteral("Default");
    later.lines = {{1, 12, QStringLiteral("面包"), 2, 4, 8}};
    later.total = 8;
    later.cash = 8;
    const std::optional<int> number = store.beginReturn(later, store.saleReturns(4)->soFar);
    QVERIFY(number);
    store.settleReturn(*number, LinePrinter::sentReference, QString());
    const Run alone = runTool(shop, printer, {QStringLiteral("day")});
    QCOMPARE(alone.status, 0);
    const QStringList lines = alone.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.mid(2, 3), QStringList({QStringLiteral("销售单数: 0"), QStringLiteral("退货单数: 1"),
                                           QString(12, u' ') + QStringLiteral("销售        退货        净额")}));
    // Index 10 follows from the layout: title, separator, two counts, the column heading and five
    // rows of amounts come first. The 业绩 line is third from the end, before a separator and the
    // chain line.
    QCOMPARE(lines.at(10), QStringLiteral("钱箱应有现金: -8.00元"));
    QCOMPARE(lines.at(lines.size() - 3), QStringLiteral("业绩: -8.00元, 与销售记录相符"));
    // The day's one record in the chain is the return.
    QCOMPARE(lines.last(), chainLine(shop, QStringLiteral("20260107")));
    QVERIFY(lines.last().startsWith(QStringLiteral("日终校验: 1 条记录 ")));
}

void SalesToolTest::listShowsEverySaleOfTheDay() {
    TestShop shop;
    fillJournal(shop);
    RecordingPrinter printer;
    const Run run = runTool(shop, printer, {QStringLiteral("list"), QStringLiteral("20260105")});
    QCOMPARE(run.status, 0);
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // A heading and four sales; unlike in the totals, the dropped sale keeps its row, with the
    // reason after its state. simplified() folds the column padding, so these checks cover the
    // values and not the alignment.
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.at(1).simplified(), QStringLiteral("1 09:00:00 Default 9.00 10.00 0.00 0.00 已结算"));
    QCOMPARE(lines.at(3).simplified(),
             QStringLiteral("3 11:00:00 Default 20.00 20.00 0.00 0.00 已作废 打印失败: 打印机出错"));
    QCOMPARE(lines.at(4).simplified(), QStringLiteral("4 15:45:10 Default 12.00 5.00 10.00 0.00 已结算"));
}

void SalesToolTest::listShowsTheReturnsBesideTheSales() {
    TestShop shop;
    fillJournal(shop);
    fillReturns(shop);
    RecordingPrinter printer;
    const Run run = runTool(shop, printer, {QStringLiteral("list"), QStringLiteral("20260105")});
    QCOMPARE(run.status, 0);
    // Empty parts are kept here because the blank line between the two tables is part of what is
    // tested. The 11 parts are a heading and four sales, the blank line, a heading and three
    // returns, and the empty rest after the last line end.
    const QStringList lines = run.out.split(u'\n');
    QCOMPARE(lines.at(5), QString());
    QCOMPARE(lines.at(6).simplified(), QStringLiteral("退货号 原单号 时间 操作员 退款 现金 支票 刷卡 状态"));
    QCOMPARE(lines.at(7).simplified(), QStringLiteral("1 1 16:00:00 Default 6.50 6.50 0.00 0.00 已结算"));
    QCOMPARE(lines.at(8).simplified(), QStringLiteral("2 2 16:30:00 Default 2.50 0.00 0.00 2.50 已结算"));
    QCOMPARE(lines.at(9).simplified(),
             QStringLiteral("3 4 17:00:00 Default 4.00 4.00 0.00 0.00 已作废 打印失败: 打印机出错"));
    QCOMPARE(lines.size(), 11);
}

void SalesToolTest::reprintOfARefundReceipt() {
    TestShop shop;
    fillJournal(shop);
    fillReturns(shop);
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("reprint"), QStringLiteral("--return"), QStringLiteral("1")},
          QStringList{QStringLiteral("reprint"), QStringLiteral("--return"), QStringLiteral("--last")},
          QStringList{QStringLiteral("reprint"), QStringLiteral("--return")}}) {
        RecordingPrinter printer;
        const Run run = runTool(shop, printer, arguments);
        QCOMPARE(run.status, 0);
        QCOMPARE(printer.documents.size(), 1);
        const QStringList lines = printer.lastDocumentLines();
        QCOMPARE(lines.at(0), QStringLiteral("重印 退货单"));
        QCOMPARE(lines.at(1), QStringLiteral("2026年01月05日"));
        // Just the run that names return 1 gets the receipt with two articles. Without a number,
        // --return behaves as with --last.
        if (arguments.size() == 3 && arguments.at(2) == QStringLiteral("1")) {
            QCOMPARE(run.out, QStringLiteral("已重印退货单 1 (2026-01-05 16:00:00)\n"));
            QCOMPARE(lines.mid(2, 3), QStringList({QStringLiteral("16:00:00 操作员: Default"),
                                                   QStringLiteral("退货号: 1"), QStringLiteral("原单号: 1")}));
            QCOMPARE(lines.mid(7, 6),
                     QStringList({QStringLiteral("可乐     1    2.50     2.50"),
                                  QStringLiteral("面包     1    4.00     4.00"), rule, QStringLiteral("退款: 6.50元"),
                                  QStringLiteral("现金: 6.50元"), rule}));
        } else {
            // The last settled return: 3 was dropped.
            QCOMPARE(lines.at(3), QStringLiteral("退货号: 2"));
            // Return 2 has one article where return 1 has two, so its lines after the articles sit
            // one place higher: the tender is at 10, not 11.
            QCOMPARE(lines.at(10), QStringLiteral("刷卡: 2.50元"));
        }
    }
}

// The file byte for byte: the mark, the header, quoted fields where needed, CRLF line ends.
// Returns follow the sales, their quantities and amounts negative, each naming its sale's line.
void SalesToolTest::exportReadsBackLineForLine() {
    TestShop shop;
    fillJournal(shop);
    fillReturns(shop);
    const QString csv = shop.folder() + QStringLiteral("/sales.csv");
    RecordingPrinter printer;
    // The range covers the whole month. 4 January adds no row, as its takings have no sales behind
    // them.
    const Run run =
        runTool(shop, printer, {QStringLiteral("export"), QStringLiteral("20260101"), QStringLiteral("20260131"), csv});
    QCOMPARE(run.status, 0);
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The dropped sale was never sold: six lines of four settled sales; the dropped return
    // gave nothing back: three lines of two settled returns. A sale's own amounts stand on its
    // first line, a return's refund on its own.
    const QStringList rows{
        QStringLiteral(
            "单号,时间,日期,操作员,行号,商品编号,商品名,数量,单价,小计,合计,优惠,抹零,应收,现金,支票,刷卡,找零,"
            "退货号"),
        QStringLiteral(
            "1,2026-01-05 09:00:00,20260105,Default,1,7,可乐,2,2.50,5.00,9.00,0.00,0.00,9.00,10.00,0.00,0.00,1.00,"),
        QStringLiteral("1,2026-01-05 09:00:00,20260105,Default,2,12,面包,1,4.00,4.00,,,,,,,,,"),
        QStringLiteral(
            "2,2026-01-05 10:30:00,20260105,Default,1,7,可乐,1,2.50,2.50,2.50,0.00,0.00,2.50,0.00,0.00,2.50,0.00,"),
        QStringLiteral("4,2026-01-05 "
                       "15:45:10,20260105,Default,1,12,面包,3,4.00,12.00,12.00,0.00,0.00,12.00,5.00,10.00,0.00,3.00,"),
        QStringLiteral(
            "5,2026-01-06 08:00:00,20260106,Default,1,30,\"纸巾, 大包\",1,6.60,6.60,6.60,0.00,0.00,6.60,10.00,"
            "0.00,0.00,3.40,"),
        QStringLiteral("5,2026-01-06 08:00:00,20260106,Default,2,31,(商品已删除),2,0.00,0.00,,,,,,,,,"),
        QStringLiteral("1,2026-01-05 16:00:00,20260105,Default,1,7,可乐,-1,2.50,-2.50,,,,-6.50,-6.50,0.00,0.00,,1"),
        QStringLiteral("1,2026-01-05 16:00:00,20260105,Default,2,12,面包,-1,4.00,-4.00,,,,,,,,,1"),
        QStringLiteral("2,2026-01-05 16:30:00,20260105,Default,1,7,可乐,-1,2.50,-2.50,,,,-2.50,0.00,0.00,-2.50,,2"),
    };
    QCOMPARE(bytes, QByteArray("\xEF\xBB\xBF") + (rows.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
}

void SalesToolTest::refusalsChangeNothing_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // A command that is understood but can't be carried out ends with 1, an unknown command with
    // 2. The messages are fragments to be found in the error text, not the whole of it.
    QTest::addColumn<int>("status");
    QTest::newRow("a day without sales") << QStringList{QStringLiteral("day"), QStringLiteral("20250101")}
                                         << QStringLiteral("没有这一天的销售: 20250101") << 1;
    QTest::newRow("a list of a day without sales") << QStringList{QStringLiteral("list"), QStringLiteral("20260107")}
                                                   << QStringLiteral("销售记录中没有这一天: 20260107") << 1;
    QTest::newRow("a sale number that does not exist")
        << QStringList{QStringLiteral("reprint"), QStringLiteral("99")} << QStringLiteral("没有这张销售单: 99") << 1;
    // Sale 3 and, further down, return 3 do exist but were dropped, so they need a message of
    // their own, different from that for an unknown number.
    QTest::newRow("a dropped sale has no receipt to reprint")
        << QStringList{QStringLiteral("reprint"), QStringLiteral("3")}
        << QStringLiteral("销售单 3 没有结算, 没有小票可以重印") << 1;
    QTest::newRow("a return number that does not exist")
        << QStringList{QStringLiteral("reprint"), QStringLiteral("--return"), QStringLiteral("99")}
        << QStringLiteral("没有这张退货单: 99") << 1;
    QTest::newRow("a dropped return has no refund receipt to reprint")
        << QStringList{QStringLiteral("reprint"), QStringLiteral("--return"), QStringLiteral("3")}
        << QStringLiteral("退货单 3 没有结算, 没有小票可以重印") << 1;
    QTest::newRow("a return number that is no number")
        << QStringList{QStringLiteral("reprint"), QStringLiteral("--return"), QStringLiteral("三")}
        << QStringLiteral("退货号不对: 三") << 1;
    QTest::newRow("a date that is no date")
        << QStringList{QStringLiteral("day"), QStringLiteral("20260230")} << QStringLiteral("日期不对: 20260230") << 1;
    QTest::newRow("an export into a folder that does not exist")
        << QStringList{QStringLiteral("export"), QStringLiteral("20260105"), QStringLiteral("20260105"),
                       QStringLiteral("/nonexistent/sales.csv")}
        << QStringLiteral("无法写入文件: /nonexistent/sales.csv") << 1;
    // Config.ini is a placeholder, as the shop's folder isn't known yet; the test swaps in the
    // real path.
    QTest::newRow("a database that is not a shop's")
        << QStringList{QStringLiteral("--db"), QStringLiteral("Config.ini"), QStringLiteral("list")}
        << QStringLiteral("这不是本店的数据库") << 1;
    QTest::newRow("a command it does not know") << QStringList{QStringLiteral("erase")} << QStringLiteral("用法:") << 2;
}

void SalesToolTest::refusalsChangeNothing() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QFETCH(int, status);
    TestShop shop;
    fillJournal(shop);
    fillReturns(shop);
    // The file must exist before the hashes are taken: it is compared afterwards, and one row
    // offers it to the tool as a database.
    writeFile(shop.iniPath(), gbk(QStringLiteral("[系统设置]\r\n商店名称=小店\r\n")));
    const QByteArray database = fileHash(shop.databasePath());
    const QByteArray ini = fileHash(shop.iniPath());
    for (QString& argument : arguments) {
        if (argument == QStringLiteral("Config.ini"))
            argument = shop.iniPath();
    }
    RecordingPrinter printer;
    const Run run = runTool(shop, printer, arguments);
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    QVERIFY(printer.documents.isEmpty());
    // Refused commands must leave both files as they were, and that includes the row in which the
    // file opened as a database is Config.ini itself.
    QCOMPARE(fileHash(shop.databasePath()), database);
    QCOMPARE(fileHash(shop.iniPath()), ini);
}

// The desktop entry's actions, run as the menu runs them: each prints and says so in a box.
void SalesToolTest::desktopActionsReprintAndCloseTheDay() {
    QFile entry(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../packaging/corvane.desktop"));
    QVERIFY(entry.open(QIODevice::ReadOnly));
    QMap<QString, QStringList> commands;
    QString action;
    // Collects the arguments of each action under its Chinese name. A new action group clears the
    // name, so an Exec line counts only after a Name[zh_CN] line, and the name has to come first
    // within its group. The cuts at 12 and 32 are the lengths of the two prefixes tested just
    // before them. Arguments are split at single spaces, with no handling of quotes.
    for (const QString& line : QString::fromUtf8(entry.readAll()).split(u'\n')) {
        if (line.startsWith(QStringLiteral("[Desktop Action ")))
            action.clear();
        else if (line.startsWith(QStringLiteral("Name[zh_CN]=")))
            action = line.mid(12);
        else if (line.startsWith(QStringLiteral("Exec=/opt/corvane/corvane-sales ")) && !action.isEmpty())
            commands[action] = line.mid(32).split(u' ');
    }
    // QMap returns its keys sorted, so 今日结账 comes before 重印上一张小票 whatever their order in the
    // entry. The first lines expected below depend on that order.
    QCOMPARE(commands.keys(), QStringList({QStringLiteral("今日结账"), QStringLiteral("重印上一张小票")}));
    const QString firstLines[] = {QStringLiteral("日结 2026年01月05日"), QStringLiteral("重印 欢迎光临")};
    for (int i = 0; i < 2; ++i) {
        TestShop shop;
        fillJournal(shop);
        QString out;
        QString err;
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        // With dialogs passed in, the outcome is shown in a box and both streams must stay empty,
        // since nobody sees a terminal when the command is run from a menu.
        SalesTool tool{shop.folder(), shop.printer, shop.clock, outStream, errStream, &shop.dialogs};
        QCOMPARE(tool.run(commands.values().at(i)), 0);
        QCOMPARE(shop.printer.documents.size(), 1);
        QCOMPARE(shop.printer.lastDocumentLines().first(), firstLines[i]);
        QCOMPARE(shop.dialogs.shown.size(), 1);
        QCOMPARE(shop.dialogs.shown.first().icon, Dialogs::Icon::Information);
        QVERIFY(out.isEmpty() && err.isEmpty());
    }
}

// Config.ini's 数据库路径, or 数据库.mdb in the folder when it has none; the file is only read.
void SalesToolTest::findsTheDatabaseAsTheTillDoesWritingNothing() {
    TestShop shop;
    fillJournal(shop);
    RecordingPrinter printer;
    // The shop starts without Config.ini, and the tool must neither need it nor create it.
    QVERIFY(!QFile::exists(shop.iniPath()));
    QCOMPARE(runTool(shop, printer, {QStringLiteral("list")}).status, 0);
    QVERIFY(!QFile::exists(shop.iniPath()));

    const QString elsewhere = shop.folder() + QStringLiteral("/别处.db");
    // After the move there is no database at the default place, so the next run can succeed only
    // by following 数据库路径.
    QVERIFY(QFile::rename(shop.databasePath(), elsewhere));
    const QByteArray ini = gbk(QStringLiteral("[系统设置]\r\n数据库路径=") + elsewhere + QStringLiteral("\r\n"));
    writeFile(shop.iniPath(), ini);
    const Run run = runTool(shop, printer, {QStringLiteral("list")});
    QCOMPARE(run.status, 0);
    // Five line ends are the heading and the four sales of 5 January, which shows that the moved
    // database was the one read.
    QCOMPARE(run.out.count(u'\n'), 5);
    QCOMPARE(fileBytes(shop.iniPath()), ini);
}

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// here, after the definition.
QTEST_MAIN(SalesToolTest)
#include "tst_salestool.moc"
