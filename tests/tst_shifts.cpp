// The shift and the drawer's cash with the shop extensions on: the float asked at the first start
// of an operator without a shift, 存入 and 取出 with their slips, 开钱箱, and 交班 with the counted
// cash, the difference and the 交班单, each under the journal's printing rule.
#include "app/program.h"
#include "sales/salestool.h"
#include "support/counterdriving.h"
#include "support/queryrows.h"
#include "support/returndriving.h"
#include "support/testshop.h"
#include "support/windowcontrols.h"
#include "terminal/main.h"

#include <QAction>
#include <QLineEdit>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

namespace {

using Rows = QList<QVariantList>;

// 可乐 2.50, 面包 4.00 and 牛奶 3.00, and the extensions switched on.
void openShop(TestShop& shop) {
    // Prices are chosen so that totals stay easy to follow: 2*7 comes to 5.00, one 12 to 4.00 and
    // one 30 to 3.00.
    shop.addArticle(7, QStringLiteral("可乐"), 2.5);
    shop.addArticle(12, QStringLiteral("面包"), 4);
    shop.addArticle(30, QStringLiteral("牛奶"), 3);
    // Has to be in the configuration before a Program starts over the folder; a shop without this
    // line gets neither the float question nor the 交班 action.
    shop.addConfigLine(QStringLiteral("扩展功能=1"));
}

// As "1|Default|200|当班|NULL|NULL|NULL": 班次号, 操作员, 备用金, 状态, 应有现金, 实点现金, 差额.
QStringList shifts(TestShop& shop) {
    // Each row becomes one text with | between the columns, and a column without a value reads
    // NULL. ORDER BY makes first() and last() mean the oldest and the newest shift.
    return rowTexts(shop.rows(QStringLiteral("SELECT 班次号, 操作员, 备用金, 状态, 应有现金, 实点现金, 差额 FROM 班次 "
                                             "ORDER BY 班次号")));
}

// Rows come in number order with their state, so a movement dropped after a failed print still
// shows, as 已作废, and the tests can tell it from one never written.
Rows movements(TestShop& shop) {
    return shop.rows(QStringLiteral("SELECT 号, 班次号, 类别, 金额, 说明, 状态 FROM 存取款 ORDER BY 号"));
}

// The cashier's answers to the boxes of one command, then the command.
void run(TestShop& shop, Main& main, const char* caption, const QStringList& answers, QList<bool> yesNo = {}) {
    // Boxes of earlier commands are forgotten first, so counts such as shown.size() == 2 are about
    // this command alone. Answers are set before trigger() because the boxes ask for them while it
    // runs. With yesNo left empty a confirmation counts as No, which the row "交班 answered No"
    // relies on.
    shop.dialogs.clear();
    shop.dialogs.textAnswers = answers;
    shop.dialogs.yesNoAnswers = yesNo;
    command(main, caption)->trigger();
}

// Runs the sales tool on the shop's folder and clock and returns what it wrote, one entry per
// line. A caller that cares about the exit status or the printed pages passes a pointer for it;
// without printed, pages go to a printer that ends with the call.
QStringList corvaneSales(TestShop& shop, const QStringList& arguments, int* status = nullptr,
                         RecordingPrinter* printed = nullptr) {
    QString out;
    QTextStream stream(&out);
    RecordingPrinter printer;
    // Both streams of the tool are the same one, so error messages such as 没有这个班次 land in the
    // returned lines too.
    SalesTool tool{shop.folder(), printed ? *printed : printer, shop.clock, stream, stream};
    const int result = tool.run(arguments);
    if (status)
        *status = result;
    stream.flush();
    // Empty lines are dropped, so positions in the result count only lines with text.
    return out.split(u'\n', Qt::SkipEmptyParts);
}

// The separator line of the slips and of the day's report, 51 dashes wide.
const QString rule(51, u'-');
// States as they stand in the database. A shift goes from 当班 to 已交班, and a cash movement ends as
// 已结算 once its slip is out.
const QString open = QStringLiteral("当班");
const QString handedOver = QStringLiteral("已交班");
const QString settled = QStringLiteral("已结算");

} // namespace

// Every test builds its own TestShop, so none depends on what another left behind. Slots ending in
// _data supply the rows for the test of the same name, which Qt Test runs once per row.
class ShiftsTest : public QObject {
    Q_OBJECT
private slots:
    void aShiftFromFloatToHandover();
    void theSlipsLineByLine_data();
    void theSlipsLineByLine();
    void aRestartInsideAShiftKeepsIt();
    void twoOperatorsHaveTheirOwnShifts();
    void refusals_data();
    void refusals();
    void aPrinterFailureOnASlipRecordsNothing_data();
    void aPrinterFailureOnASlipRecordsNothing();
    void aSlipLeftBeingPrintedIsDecidedAtStartUp_data();
    void aSlipLeftBeingPrintedIsDecidedAtStartUp();
    void withoutTheKeyNoFloatIsAsked();
};

// Cash and card sales, a cash refund, cash in and out, an opening of the drawer, and a drawer
// counted 0.50 short: the expected cash is what the journal's records come to.
void ShiftsTest::aShiftFromFloatToHandover() {
    TestShop shop;
    openShop(shop);
    // Set before start(), because the float is asked while the program starts.
    shop.dialogs.textAnswers = {QStringLiteral("200")};
    {
        // The inner block ends this program before the journal is read from outside and before a
        // second one starts on the same folder.
        Program program(shop.platform, shop.folder());
        QVERIFY(program.start());
        QCOMPARE(shop.dialogs.shown.size(), 1);
        QCOMPARE(shop.dialogs.shown.first().title, QStringLiteral("开班"));
        QCOMPARE(shop.dialogs.shown.first().text, QStringLiteral("Default 开班, 请输入钱箱里的备用金 (元):"));
        // The shift is on record as soon as the float is answered; expected cash, counted cash and
        // difference stay NULL until 交班.
        QCOMPARE(shifts(shop), QStringList{QStringLiteral("1|Default|200|当班|NULL|NULL|NULL")});
        Main& main = program.main();
        // Two at 2.50 make 5.00; 10 is paid in cash, so 5.00 goes back as change and 5.00 stays in
        // the drawer.
        scanAndSettle(main, {QStringLiteral("2*7")}, {QStringLiteral("10")});
        // The first two payment boxes stay empty and the third takes 4.00 by card. This sale must
        // count among the three of the shift but add nothing to the expected cash.
        scanAndSettle(main, {QStringLiteral("12")}, {QString(), QString(), QStringLiteral("4")});
        scanAndSettle(main, {QStringLiteral("30")}, {QStringLiteral("3")});
        WindowSeen seen;
        // The answers for the return window are arranged before 退货 is triggered, and seen tells
        // afterwards whether the window came up. One of the two 可乐 goes back, which refunds 2.50.
        answerReturnWindow(&seen, QStringLiteral("1"), {QStringLiteral("1:1")});
        command(main, "退货")->trigger();
        QVERIFY(seen.opened);
        run(shop, main, "存入", {QStringLiteral("50"), QStringLiteral("找零备用")});
        // The amount is typed in full-width digits, as a Chinese input method gives them, and must
        // be read as 100.
        run(shop, main, "取出", {QStringLiteral("１００"), QStringLiteral("存银行")});
        run(shop, main, "开钱箱", {});
        // An opening of the drawer is a movement like the others: it takes the next number and
        // belongs to the shift, with amount 0 and no reason, so it leaves the expected cash alone.
        QCOMPARE(movements(shop), Rows({{1, 1, QStringLiteral("存入"), 50.0, QStringLiteral("找零备用"), settled},
                                        {2, 1, QStringLiteral("取出"), 100.0, QStringLiteral("存银行"), settled},
                                        {3, 1, QStringLiteral("开钱箱"), 0.0, QString(), settled}}));
        // Moving the clock gives the shift an end that differs from its start. The movements above
        // keep 09:05:03, which the day's report shows further down.
        shop.clock.time = QDateTime(QDate(2026, 1, 5), QTime(17, 30, 0));
        run(shop, main, "交班", {QStringLiteral("155")}, {true});
        // One box for the counted cash and one for the confirmation. The first already names the
        // expected cash, the second adds the count and the difference.
        QCOMPARE(shop.dialogs.shown.size(), 2);
        QVERIFY2(shop.dialogs.shown.at(0).text.contains(QStringLiteral("应有现金: 155.50元\n\n请输入实点现金 (元):")),
                 qPrintable(shop.dialogs.shown.at(0).text));
        QVERIFY2(shop.dialogs.shown.at(1).text.endsWith(
                     QStringLiteral("实点现金: 155.00元\n差额: -0.50元\n\n确认交班并打印交班单?")),
                 qPrintable(shop.dialogs.shown.at(1).text));
        // Cash is what was handed over, 10 + 3 = 13.00, and the change of 5.00 stands on its own
        // line. Expected cash is 200 + 13 - 5 - 2.50 + 50 - 100 = 155.50, so a count of 155 gives
        // -0.50. The card's 4.00 is listed but not part of that sum.
        QCOMPARE(shop.printer.lastDocumentLines(), QStringList({QStringLiteral("交班单"),
                                                                QStringLiteral("2026年01月05日"),
                                                                QStringLiteral("17:30:00 操作员: Default"),
                                                                QStringLiteral("班次: 1"),
                                                                rule,
                                                                QStringLiteral("开始: 2026-01-05 09:05:03"),
                                                                QStringLiteral("结束: 2026-01-05 17:30:00"),
                                                                QStringLiteral("销售: 3 笔"),
                                                                QStringLiteral("现金: 13.00元"),
                                                                QStringLiteral("支票: 0.00元"),
                                                                QStringLiteral("刷卡: 4.00元"),
                                                                QStringLiteral("找零: 5.00元"),
                                                                QStringLiteral("退货: 1 笔, 退款 2.50元"),
                                                                QStringLiteral("现金退款: 2.50元"),
                                                                QStringLiteral("存入: 1 笔, 50.00元"),
                                                                QStringLiteral("取出: 1 笔, 100.00元"),
                                                                QStringLiteral("开钱箱: 1 次"),
                                                                QStringLiteral("备用金: 200.00元"),
                                                                QStringLiteral("应有现金: 155.50元"),
                                                                QStringLiteral("实点现金: 155.00元"),
                                                                QStringLiteral("差额: -0.50元"),
                                                                rule}));
        QCOMPARE(shop.printer.documents.last().jobName, QStringLiteral("Corvane 交班单 1 2026-01-05 17:30:00"));
    }
    // The same row as at the start, now closed: the figures of the slip are stored with the shift.
    // A drawer that is short gives a negative difference, counted minus expected.
    QCOMPARE(shifts(shop), QStringList{QStringLiteral("1|Default|200|已交班|155.5|155|-0.5")});
    // The float, the cash kept from the sales, the cash refunded and the cash in and out.
    const double fromTheJournal =
        200 + shop.value(QStringLiteral("SELECT sum(现金 - 找零) FROM 销售单 WHERE 状态 = '已结算'")).toDouble() -
        shop.value(QStringLiteral("SELECT sum(现金) FROM 退货单 WHERE 状态 = '已结算'")).toDouble() +
        shop.value(QStringLiteral("SELECT sum(CASE 类别 WHEN '存入' THEN 金额 WHEN '取出' THEN -金额 ELSE 0 END) "
                                  "FROM 存取款 WHERE 状态 = '已结算'"))
            .toDouble();
    // From the tables: 200 + 8 - 2.50 - 50. The 8 is 5 from the first sale, 0 from the card sale
    // and 3 from the third; the -50 is 50 in less 100 out.
    QCOMPARE(fromTheJournal, 155.5);
    // Each movement has its own entry in the chain, and the shift has a single one that comes
    // after them: it is entered at the handover, not when it opens. Sales and returns are left out
    // by the WHERE.
    QCOMPARE(shop.rows(QStringLiteral("SELECT 类别, 单号 FROM 校验链 WHERE 类别 IN ('班次', '存取款') ORDER BY 序号")),
             Rows({{QStringLiteral("存取款"), 1},
                   {QStringLiteral("存取款"), 2},
                   {QStringLiteral("存取款"), 3},
                   {QStringLiteral("班次"), 1}}));
    // verify must still accept the journal with movements and a closed shift in it; its output is
    // shown if the status is not 0.
    int status = -1;
    const QStringList verified = corvaneSales(shop, {QStringLiteral("verify")}, &status);
    QVERIFY2(status == 0, qPrintable(verified.join(u'\n')));
    // The day's report names the shift and the cash movements; the 交班单 prints again.
    const QStringList day = corvaneSales(shop, {QStringLiteral("day"), QStringLiteral("20260105")}, &status);
    QCOMPARE(status, 0);
    // indexOf gives -1 for a missing line, and the check for more than 0 also wants something of
    // the report ahead of the shift.
    const qsizetype shiftLine = day.indexOf(QStringLiteral("班次 1  Default  01-05 09:05 - 01-05 17:30"));
    QVERIFY2(shiftLine > 0, qPrintable(day.join(u'\n')));
    // The nine lines after the shift's heading: three of figures, a rule, the heading of the
    // movements, three movements and a rule. The opening of the drawer has neither amount nor
    // reason there.
    QCOMPARE(day.mid(shiftLine + 1, 9),
             QStringList({QStringLiteral("  备用金: 200.00元"),
                          QStringLiteral("  应有现金: 155.50元  实点现金: 155.00元"), QStringLiteral("  差额: -0.50元"),
                          rule, QStringLiteral("存取款    操作员    类别    金额      说明"),
                          QStringLiteral("09:05:03  Default   存入    50.00     找零备用"),
                          QStringLiteral("09:05:03  Default   取出    100.00    存银行"),
                          QStringLiteral("09:05:03  Default   开钱箱"), rule}));
    // A printer of its own, so that shop.printer still holds the original slip as its last
    // document to compare with.
    RecordingPrinter reprinted;
    // Without a number the command takes shift 1, the one just handed over.
    QCOMPARE(corvaneSales(shop, {QStringLiteral("shift")}, &status, &reprinted),
             QStringList{QStringLiteral("已重印交班单 1 (Default, 2026-01-05 09:05:03 - 2026-01-05 17:30:00)")});
    // Just the title line is marked as a reprint; from the second line on the page must equal the
    // original.
    QCOMPARE(reprinted.lastDocumentLines().first(), QStringLiteral("重印 交班单"));
    QCOMPARE(reprinted.lastDocumentLines().mid(1), shop.printer.lastDocumentLines().mid(1));
    // An unknown number is answered with a message and status 1.
    QCOMPARE(corvaneSales(shop, {QStringLiteral("shift"), QStringLiteral("2")}, &status),
             QStringList{QStringLiteral("没有这个班次: 2")});
    QCOMPARE(status, 1);
    // The next start asks the next float.
    shop.dialogs.clear();
    // 0 is a valid float: an empty drawer may open a shift, although 存入 refuses an amount of 0.
    shop.dialogs.textAnswers = {QStringLiteral("0")};
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    QCOMPARE(shop.dialogs.shown.size(), 1);
    // The closed shift is not taken up again; the same operator gets number 2.
    QCOMPARE(shifts(shop).last(), QStringLiteral("2|Default|0|当班|NULL|NULL|NULL"));
}

// Each row gives the command, what the cashier types and the whole expected slip.
void ShiftsTest::theSlipsLineByLine_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("slip");
    // The amount may be typed with 元 behind it and with one decimal: 50.5元 is printed as 50.50元.
    QTest::newRow("存入 names the amount and the reason")
        << QStringLiteral("存入") << QStringList{QStringLiteral("50.5元"), QStringLiteral("找零备用")}
        << QStringList{QStringLiteral("存入"),
                       QStringLiteral("2026年01月05日"),
                       QStringLiteral("09:05:03 操作员: Default"),
                       QStringLiteral("班次: 1  编号: 1"),
                       QStringLiteral("金额: 50.50元"),
                       QStringLiteral("说明: 找零备用"),
                       rule};
    QTest::newRow("取出 likewise") << QStringLiteral("取出")
                                   << QStringList{QStringLiteral("300"), QStringLiteral("存银行")}
                                   << QStringList{QStringLiteral("取出"),
                                                  QStringLiteral("2026年01月05日"),
                                                  QStringLiteral("09:05:03 操作员: Default"),
                                                  QStringLiteral("班次: 1  编号: 1"),
                                                  QStringLiteral("金额: 300.00元"),
                                                  QStringLiteral("说明: 存银行"),
                                                  rule};
    // Nothing is asked, and the lines for amount and reason are left off rather than printed
    // empty: five lines instead of seven.
    QTest::newRow("开钱箱 has no amount")
        << QStringLiteral("开钱箱") << QStringList{}
        << QStringList{QStringLiteral("开钱箱"), QStringLiteral("2026年01月05日"),
                       QStringLiteral("09:05:03 操作员: Default"), QStringLiteral("班次: 1  编号: 1"), rule};
}

void ShiftsTest::theSlipsLineByLine() {
    QFETCH(QString, caption);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, slip);
    TestShop shop;
    openShop(shop);
    // An open shift with float 0 is already there, so start() asks nothing and the slip under test
    // is the first document, for movement 1 of shift 1.
    shop.addOpenShift();
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    // The bytes of toUtf8() are a temporary that lives until the end of this statement, which is
    // long enough as run() uses the caption only during the call.
    run(shop, program.main(), caption.toUtf8().constData(), answers);
    QCOMPARE(shop.printer.documents.size(), 1);
    QCOMPARE(shop.printer.lastDocumentLines(), slip);
    // The drawer opens through the slip's own print job, for 存入 and 取出 as well as for 开钱箱.
    QVERIFY(shop.printer.documents.last().openCashDrawer);
    // The job name says 存取款 for all three commands, followed by the movement's number and time.
    QCOMPARE(shop.printer.documents.last().jobName, QStringLiteral("Corvane 存取款 1 2026-01-05 09:05:03"));
    QCOMPARE(shop.dialogs.messageTexts(), QStringList());
    // The movement ends as settled and keeps the identifier of the job that printed it, here the
    // recording printer's first.
    QCOMPARE(shop.rows(QStringLiteral("SELECT 时间, 日期, 操作员, 状态, 打印作业 FROM 存取款")),
             Rows({{QStringLiteral("2026-01-05 09:05:03"), QStringLiteral("20260105"), QStringLiteral("Default"),
                    settled, QStringLiteral("recorded/1")}}));
}

// The shift outlasts the run: the next start asks nothing and goes on counting into it.
void ShiftsTest::aRestartInsideAShiftKeepsIt() {
    TestShop shop;
    openShop(shop);
    shop.dialogs.textAnswers = {QStringLiteral("100")};
    {
        Program program(shop.platform, shop.folder());
        QVERIFY(program.start());
        run(shop, program.main(), "存入", {QStringLiteral("20"), QStringLiteral("找零备用")});
    }
    shop.dialogs.clear();
    // Starts after the first program is gone, with no answers prepared: an unexpected float
    // question would show in the count of boxes.
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    QCOMPARE(shop.dialogs.shown.size(), 0);
    scanAndSettle(program.main(), {QStringLiteral("7")}, {QStringLiteral("5")});
    // The money from before and after the restart is counted together: float 100, 20 paid in, and
    // 2.50 kept from the 5 paid for one 可乐. That is 122.50, so the difference is 0.
    run(shop, program.main(), "交班", {QStringLiteral("122.5")}, {true});
    QCOMPARE(shifts(shop), QStringList{QStringLiteral("1|Default|100|已交班|122.5|122.5|0")});
}

// Two tills on one database, each with its own operator: each shift counts its own till's
// records alone.
void ShiftsTest::twoOperatorsHaveTheirOwnShifts() {
    TestShop shop;
    openShop(shop);
    // A database file has to be named by its path, since the second folder gets a copy of this
    // configuration and must open the same file. It has to be added before the copy is read below.
    if (!shop.onServer())
        shop.addConfigLine(QStringLiteral("数据库路径=") + shop.databasePath());
    QTemporaryDir secondFolder;
    QFile first(shop.iniPath());
    QVERIFY(first.open(QIODevice::ReadOnly));
    QFile second(secondFolder.filePath(QStringLiteral("Config.ini")));
    QVERIFY(second.open(QIODevice::WriteOnly));
    // The added line is encoded as GBK and joined to the copied bytes as they are, so the
    // configuration is not converted on the way.
    QStringEncoder gbk("GBK");
    // The leading line break keeps the operator's key on a line of its own, whatever the copied
    // text ends with.
    second.write(first.readAll() + QByteArray(gbk.encode(QStringLiteral("\r\n操作员=二号机\r\n"))));
    // Closed so that the line is on disk before the second program reads it.
    second.close();
    // The second till has its own boxes and printer, so neither till can use up the other's
    // answers or mix in its slips.
    RecordingPlatform other;
    shop.dialogs.textAnswers = {QStringLiteral("100")};
    other.dialogs.textAnswers = {QStringLiteral("50")};
    // Both programs stay open together. The first to start gets shift 1 and the second shift 2,
    // which the comparison at the end expects.
    Program one(shop.platform, shop.folder());
    QVERIFY(one.start());
    Program two(other.platform, secondFolder.path());
    QVERIFY(two.start());
    scanAndSettle(one.main(), {QStringLiteral("2*7")}, {QStringLiteral("5")});
    scanAndSettle(two.main(), {QStringLiteral("12")}, {QStringLiteral("4")});
    // run() feeds the first till's boxes, so the second till's answers are set by hand.
    other.dialogs.textAnswers = {QStringLiteral("30"), QStringLiteral("存银行")};
    command(two.main(), "取出")->trigger();
    // Till one: 100 + 5 = 105. Till two: 50 + 4 - 30 = 24. If the records were mixed, both
    // differences would be off.
    run(shop, one.main(), "交班", {QStringLiteral("105")}, {true});
    other.dialogs.textAnswers = {QStringLiteral("24")};
    other.dialogs.yesNoAnswers = {true};
    command(two.main(), "交班")->trigger();
    QCOMPARE(shifts(shop), QStringList({QStringLiteral("1|Default|100|已交班|105|105|0"),
                                        QStringLiteral("2|二号机|50|已交班|24|24|0")}));
    // Each slip must leave out the other till's records: one sale on the second, and no 取出 on the
    // first although 30 was taken from the other drawer.
    QVERIFY(other.printer.lastDocumentLines().contains(QStringLiteral("销售: 1 笔")));
    QVERIFY(shop.printer.lastDocumentLines().contains(QStringLiteral("取出: 0 笔, 0.00元")));
}

void ShiftsTest::refusals_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("messages");
    // The same message answers zero, negative amounts, texts and amounts that do not fit.
    const QString inRefused = QStringLiteral("存入金额必须大于0 (如 100 或 50.50)!");
    QTest::newRow("存入 of nothing") << QStringLiteral("存入") << QStringList{QStringLiteral("0")}
                                     << QStringList{inRefused};
    QTest::newRow("存入 of a negative amount")
        << QStringLiteral("存入") << QStringList{QStringLiteral("-5")} << QStringList{inRefused};
    QTest::newRow("取出 of a text") << QStringLiteral("取出") << QStringList{QStringLiteral("五十")}
                                    << QStringList{QStringLiteral("取出金额必须大于0 (如 100 或 50.50)!")};
    // An amount has at most two decimals; 1.234 is refused, not rounded to 1.23.
    QTest::newRow("存入 of fractions of a cent")
        << QStringLiteral("存入") << QStringList{QStringLiteral("1.234")} << QStringList{inRefused};
    // As a number the barcode is whole and above 0, so it takes an upper limit as well to refuse
    // it. Otherwise a scan into the open box would be recorded as cash.
    QTest::newRow("a scanned barcode is no amount")
        << QStringLiteral("存入") << QStringList{QStringLiteral("6901234567892")} << QStringList{inRefused};
    // The amount is fine but the second box gets no answer. That counts as giving up, so no
    // message follows.
    QTest::newRow("存入 without a reason records nothing")
        << QStringLiteral("存入") << QStringList{QStringLiteral("10")} << QStringList{};
    QTest::newRow("a cancelled 交班 records nothing") << QStringLiteral("交班") << QStringList{} << QStringList{};
    // A count may be 0, unlike an amount paid in or out, which is why this message has its own
    // wording.
    QTest::newRow("交班 of an unreadable count")
        << QStringLiteral("交班") << QStringList{QStringLiteral("很多")}
        << QStringList{QStringLiteral("实点现金必须是不小于0的金额 (如 1200 或 980.50)!")};
    // The count is accepted and the confirmation is not, as run() is given no yes.
    QTest::newRow("交班 answered No") << QStringLiteral("交班") << QStringList{QStringLiteral("0")} << QStringList{};
}

// Nothing is recorded or printed, and the shift stays open.
void ShiftsTest::refusals() {
    QFETCH(QString, caption);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, messages);
    TestShop shop;
    openShop(shop);
    shop.addOpenShift();
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    run(shop, program.main(), caption.toUtf8().constData(), answers);
    // An empty list means that no message at all may appear, which tells giving up from a refused
    // entry.
    QCOMPARE(shop.dialogs.messageTexts(), messages);
    QCOMPARE(shop.printer.documents.size(), 0);
    QCOMPARE(movements(shop), Rows());
    // The shop has one shift, so the query needs no condition; a refused 交班 must leave it 当班.
    QCOMPARE(shop.value(QStringLiteral("SELECT 状态 FROM 班次")).toString(), open);
}

void ShiftsTest::aPrinterFailureOnASlipRecordsNothing_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<Rows>("movementsAfter");
    // The row is not deleted: movement 1 keeps its number and its text and is marked 已作废, so it
    // counts for nothing.
    QTest::newRow("存入: the movement is dropped")
        << QStringLiteral("存入") << QStringList{QStringLiteral("50"), QStringLiteral("找零备用")}
        << Rows{{1, 1, QStringLiteral("存入"), 50.0, QStringLiteral("找零备用"), QStringLiteral("已作废")}};
    // A failed handover leaves no movement behind; what must survive is the open shift, which the
    // test checks for both rows.
    QTest::newRow("交班: the shift stays open") << QStringLiteral("交班") << QStringList{QStringLiteral("0")} << Rows{};
}

void ShiftsTest::aPrinterFailureOnASlipRecordsNothing() {
    QFETCH(QString, caption);
    QFETCH(QStringList, answers);
    QFETCH(Rows, movementsAfter);
    TestShop shop;
    openShop(shop);
    shop.addOpenShift();
    {
        Program program(shop.platform, shop.folder());
        QVERIFY(program.start());
        // The printer starts failing only once the program is up, so the failure meets the
        // command's slip.
        shop.printer.failing = true;
        // The yes is for the confirmation of 交班, which has to be passed before anything is
        // printed.
        run(shop, program.main(), caption.toUtf8().constData(), answers, {true});
        QCOMPARE(shop.dialogs.messageTexts(), QStringList{QStringLiteral("打印失败: 打印机出错")});
        // A failed print is not just reported: the program asks to end with status 1.
        QCOMPARE(shop.exit.statuses, QList<int>{1});
    }
    QCOMPARE(movements(shop), movementsAfter);
    // Expected cash, count and difference are NULL again, so an abandoned 交班 leaves no figures in
    // the open shift.
    QCOMPARE(shifts(shop), QStringList{QStringLiteral("1|Default|0|当班|NULL|NULL|NULL")});
    // The next start takes the same shift up again, with nothing of the failed slip in it.
    shop.printer.failing = false;
    shop.dialogs.clear();
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    QCOMPARE(shop.dialogs.shown.size(), 0);
    // The float is 0 and the 50 was dropped, so a count of 0 gives a difference of 0. Were the
    // dropped movement counted, 50 would be expected and the difference would be -50.
    run(shop, program.main(), "交班", {QStringLiteral("0")}, {true});
    QCOMPARE(shifts(shop), QStringList{QStringLiteral("1|Default|0|已交班|0|0|0")});
}

// handover picks the kind of slip left behind, cameOut is the cashier's answer, and state is what
// the record must become.
void ShiftsTest::aSlipLeftBeingPrintedIsDecidedAtStartUp_data() {
    QTest::addColumn<bool>("handover");
    QTest::addColumn<bool>("cameOut");
    QTest::addColumn<QString>("state");
    QTest::newRow("a cash slip that came out is settled") << false << true << settled;
    QTest::newRow("a cash slip that did not is dropped") << false << false << QStringLiteral("已作废");
    QTest::newRow("a 交班单 that came out closes the shift") << true << true << handedOver;
    QTest::newRow("a 交班单 that did not leaves it open") << true << false << open;
}

// A slip sent to a printer that keeps no record of its jobs is the cashier's to decide.
void ShiftsTest::aSlipLeftBeingPrintedIsDecidedAtStartUp() {
    QFETCH(bool, handover);
    QFETCH(bool, cameOut);
    QFETCH(QString, state);
    TestShop shop;
    openShop(shop);
    shop.addOpenShift();
    // The job is noted by the printer's address alone. The question at start-up shows that address
    // without the leading "printer:".
    const QString printer = QStringLiteral("printer:tcp://127.0.0.1:9100");
    // The record is written as a run leaves it that stopped after sending the slip: 打印中, with its
    // figures filled in. The UPDATE needs no condition because the shop has just one shift.
    if (handover)
        shop.exec(QStringLiteral("UPDATE 班次 SET 状态 = '打印中', 结束 = '2026-01-05 08:00:00', 日期 = '20260105', "
                                 "应有现金 = 0, 实点现金 = 0, 差额 = 0, 末单号 = 0, 末退货号 = 0, 打印作业 = ?"),
                  {printer});
    else
        shop.exec(
            QStringLiteral("INSERT INTO 存取款 (号, 班次号, 时间, 日期, 操作员, 类别, 金额, 说明, 状态, 打印作业) "
                           "VALUES (1, 1, '2026-01-05 08:00:00', '20260105', 'Default', '存入', 20, '找零备用', "
                           "'打印中', ?)"),
            {printer});
    // Given before start(), since the question comes up during it. After a yes to a 交班单 the
    // operator has no open shift, so the float is asked as a second box.
    shop.dialogs.yesNoAnswers = {cameOut};
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    // The question, and no float: the shift is open, or was handed over by the slip that came out.
    QCOMPARE(shop.dialogs.shown.size(), handover && cameOut ? 2 : 1);
    QVERIFY2(shop.dialogs.shown.first().text.contains(QStringLiteral("打印机: tcp://127.0.0.1:9100")),
             qPrintable(shop.dialogs.shown.first().text));
    const QString table = handover ? QStringLiteral("班次") : QStringLiteral("存取款");
    // Sorting by state and taking one row gives a single value to compare, whichever table the
    // slip belongs to.
    QCOMPARE(shop.value(QStringLiteral("SELECT 状态 FROM ") + table + QStringLiteral(" ORDER BY 1 LIMIT 1")).toString(),
             state);
    // A decided slip enters the chain once, a dropped one too. Only the shift that stays open has
    // no entry yet.
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 校验链 WHERE 类别 = ?"), {table}).toInt(),
             state == open ? 0 : 1);
}

void ShiftsTest::withoutTheKeyNoFloatIsAsked() {
    // openShop() is not used here because it would switch the extensions on.
    TestShop shop;
    shop.addArticle(7, QStringLiteral("可乐"), 2.5);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    QCOMPARE(shop.dialogs.shown.size(), 0);
    // The action is not there at all, rather than present and disabled.
    QVERIFY(!program.main().findChild<QAction*>(QStringLiteral("交班")));
    QCOMPARE(shifts(shop), QStringList());
}

// Supplies main() with the application object that the program's windows need. The moc file is
// included below it because the class is declared in this source file.
QTEST_MAIN(ShiftsTest)
#include "tst_shifts.moc"
