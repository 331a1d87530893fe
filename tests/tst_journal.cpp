/*
 * Runs the till's program on a test shop and compares what a sale leaves in the journal (销售单 for
 * the sale, 销售明细 for its lines) with the printed receipt and the day's takings in 业绩. A test fills
 * a TestShop, starts a Program on it, scans and settles through the main window, then reads the
 * tables by SQL. A restart is a further Program on the same shop, so whatever an interrupted run
 * left has to be in the database, and the printer's and dialogs' answers set, before start() is
 * called. The last tests open databases made before the journal existed.
 */
#include "app/program.h"
#include "core/money.h"
#include "core/numbers.h"
#include "store/store.h"
#include "support/counterdriving.h"
#include "support/journalsales.h"
#include "support/queryrows.h"
#include "support/testshop.h"
#include "support/windowcontrols.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// The 状态 of a sale that has gone into the takings. The other two states met here are 打印中, while
// its receipt is being printed, and 已作废, for a dropped sale.
const auto settled = QStringLiteral("已结算");

// Widths are counted by textCells, not by the number of characters, as the receipt's columns are.
// Text that is already wide enough comes back unchanged.
QString padTo(const QString& text, int cells) {
    return text + QString(std::max(0, cells - textCells(text)), u' ');
}

// An item line as the receipt lays it out: quantity at column 10, price at 15, subtotal at
// 24; a name reaching past column 9 leaves the figures to the next line.
QStringList itemLines(const QString& name, double quantity, double price) {
    // The figures are laid out from column 10 on, so their own widths are 5 and 14. Two at 2.5
    // give "2" and four blanks, "2.50" and five blanks, then "5.00".
    const QString figures =
        padTo(padTo(goodsNumberText(quantity), 5) + moneyText(price), 14) + moneyText(quantity * price);
    if (textCells(name) > 9)
        return {name, QString(9, u' ') + figures};
    // A name of exactly 9 cells still shares the line, with no blank before the quantity.
    return {padTo(name, 9) + figures};
}

// The three tables of a shop as they were before the journal, with rows in each.
void makeOldShop(const QString& path) {
    // The connection has a name of its own, so it does not replace Qt's default connection.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old-shop"));
    db.setDatabaseName(path);
    QVERIFY(db.open());
    // The pending line belongs to Other, not to Default, whose lines a start of the till clears.
    // That is why the old tables can be expected unchanged even after a Program has started on
    // them.
    for (const char* statement :
         {"CREATE TABLE 商品 (商品编号 REAL, 商品名 TEXT, 单价 REAL)",
          "CREATE TABLE 临时 (商品编号 REAL, 操作员 TEXT, 数量 INTEGER)", "CREATE TABLE 业绩 (日期 TEXT, 销售额 REAL)",
          "INSERT INTO 商品 VALUES (7, '可乐', 2.5)", "INSERT INTO 临时 VALUES (7, 'Other', 3)",
          "INSERT INTO 业绩 VALUES ('20251231', 123.45)"})
        QVERIFY(QSqlQuery(db).exec(QString::fromUtf8(statement)));
    db.close();
    // The handle must be let go before removeDatabase, or Qt warns that the connection is still in
    // use.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("old-shop"));
}

// Puts the old tables' definitions and rows into one byte string, so that comparing two dumps
// shows a changed column as well as a changed value. The journal's tables are left out, since
// adding them is no loss. The queries name no order, which is enough for the one row that
// makeOldShop puts in each table.
QByteArray dumpOfOldTables(TestShop& shop) {
    QByteArray dump;
    for (const QString& sql : {QStringLiteral("SELECT sql FROM sqlite_master WHERE name IN ('商品', '临时', '业绩')"),
                               QStringLiteral("SELECT * FROM 商品"), QStringLiteral("SELECT * FROM 临时"),
                               QStringLiteral("SELECT * FROM 业绩")})
        for (const QVariantList& row : shop.rows(sql))
            for (const QVariant& value : row)
                dump += value.toString().toUtf8() + '|';
    return dump;
}

// A sale of 5.00 (two 可乐) of the evening before, written as a run ended while printing its
// receipt left it, with what was known of its job; returns its number.
int leaveSaleBeingPrinted(TestShop& shop, const QString& jobReference) {
    Store store;
    store.open(shop.databasePath());
    // The sale is written straight through the store, with no till running. BeingPrinted leaves it
    // at 打印中 and out of the takings, so a later start has to decide about its 5.00.
    return addJournalSale(store,
                          {.time = QDateTime(QDate(2026, 1, 4), QTime(22, 0, 0)),
                           .lines = {{7, QStringLiteral("可乐"), 2, 2.5}},
                           .cash = 5,
                           .jobReference = jobReference},
                          SaleEnd::BeingPrinted);
}

} // namespace

// Each test makes its own TestShop, so sale numbers begin at 1 every time and the tests may run in
// any order. A Program is declared after the shop whose platform it is given, and so is destroyed
// before it.
class JournalTest : public QObject {
    Q_OBJECT
private slots:
    void journalAgreesWithReceiptAndTakings_data();
    void journalAgreesWithReceiptAndTakings();
    void numbersCountUpWithoutGapsOverFailuresAndRestarts();
    void saleLeftBeingPrintedIsSettledOrDroppedAtStartUp_data();
    void saleLeftBeingPrintedIsSettledOrDroppedAtStartUp();
    void saleLeftOnAPrinterWithoutRecordIsTheCashiersToDecide_data();
    void saleLeftOnAPrinterWithoutRecordIsTheCashiersToDecide();
    void saleKeepsItsPrinterBeforeTheReceiptIsSent();
    void moneyIsKeptToTheCent_data();
    void moneyIsKeptToTheCent();
    void oldDatabaseGetsTheJournalAndLosesNothing();
    void databaseThatCannotTakeTheJournalRunsWithoutIt_data();
    void databaseThatCannotTakeTheJournalRunsWithoutIt();
};

void JournalTest::journalAgreesWithReceiptAndTakings_data() {
    // Scans are article numbers in the order they are typed, tenders are cash, cheque and card in
    // that order, and a deletedArticle of 0 means that none is deleted.
    QTest::addColumn<QStringList>("scans");
    QTest::addColumn<QStringList>("tenders");
    QTest::addColumn<double>("deletedArticle");
    QTest::newRow("one line paid in cash")
        << QStringList{QStringLiteral("7")} << QStringList{QStringLiteral("5")} << 0.0;
    // The total is 2 * 2.5 + 3 * 1.15 + 4 = 12.45. As doubles, 1.15 * 3 gives 3.4499999999999997,
    // so a total that is not rounded the same way everywhere would differ between journal, takings
    // and receipt.
    QTest::newRow("many lines, counted up, with a total of unrounded products")
        << QStringList{QStringLiteral("7"),   QStringLiteral("115"), QStringLiteral("12"),
                       QStringLiteral("115"), QStringLiteral("7"),   QStringLiteral("115")}
        << QStringList{QStringLiteral("20")} << 0.0;
    QTest::newRow("all three tenders") << QStringList{QStringLiteral("12"), QStringLiteral("12")}
                                       << QStringList{QStringLiteral("3"), QStringLiteral("2.5"), QStringLiteral("3")}
                                       << 0.0;
    // The card alone pays the 2.50, and the journal must hold 0 for cash, not -5.
    QTest::newRow("a box that is negative counts as no tender")
        << QStringList{QStringLiteral("7")} << QStringList{QStringLiteral("-5"), QString(), QStringLiteral("2.5")}
        << 0.0;
    // The line of article 12 stays in the sale, at a price of 0.
    QTest::newRow("a line whose article was deleted while pending")
        << QStringList{QStringLiteral("7"), QStringLiteral("12")} << QStringList{QStringLiteral("10")} << 12.0;
    // The lines are written by statements of several rows each: 45 lines cross two of them.
    QStringList many;
    for (int i = 1; i <= 45; ++i)
        many << QString::number(1000 + i);
    // Article 1021 is scanned a second time, so its line counts 2. The 45 articles come to 1035 +
    // 11.25, the second 1021 adds 21.25 and article 7 adds 2.50: 1070.00 in all, which the 2000
    // covers.
    many << QStringLiteral("1021") << QStringLiteral("7");
    QTest::newRow("45 lines, the 21st counted up") << many << QStringList{QStringLiteral("2000")} << 0.0;
}

void JournalTest::journalAgreesWithReceiptAndTakings() {
    QFETCH(QStringList, scans);
    QFETCH(QStringList, tenders);
    QFETCH(double, deletedArticle);
    TestShop shop;
    shop.addArticle(7, QStringLiteral("可乐"), 2.5);
    shop.addArticle(12, QStringLiteral("面包"), 4);
    shop.addArticle(115, QStringLiteral("盐"), 1.15);
    for (int i = 1; i <= 45; ++i)
        shop.addArticle(1000 + i, QStringLiteral("商品%1").arg(i), i + 0.25);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    // Scanning and settling are separate calls, so that the article can be deleted in between,
    // while its line is pending.
    for (const QString& scan : scans)
        scanAndSettle(program.main(), {scan}, {});
    // Emptied so that the one document counted after settling can only be this sale's receipt.
    shop.printer.documents.clear();
    if (deletedArticle != 0)
        shop.exec(QStringLiteral("DELETE FROM 商品 WHERE 商品编号 = ?"), {deletedArticle});
    scanAndSettle(program.main(), {}, tenders);
    QCOMPARE(shop.printer.documents.size(), 1);

    const QStringList receipt = shop.printer.lastDocumentLines();
    // The checks below go by position in this list: 4 is the total, 5 to 7 the three tenders, 8
    // the change and 9 the state. A column added in the middle would shift them.
    const QList<QVariantList> sales =
        shop.rows(QStringLiteral("SELECT 单号, 时间, 日期, 操作员, 合计, 现金, 支票, 刷卡, 找零, 状态 FROM 销售单"));
    QCOMPARE(sales.size(), 1);
    const QVariantList sale = sales.first();
    QCOMPARE(sale.at(0).toInt(), 1);
    QCOMPARE(sale.at(1).toString(), QStringLiteral("2026-01-05 09:05:03"));
    // The receipt has the date on one line and the time at the start of the next. Joined, they
    // must name the same second as the journal.
    QCOMPARE(receipt.at(1) + u' ' + receipt.at(2).left(8), QStringLiteral("2026年01月05日 09:05:03"));
    QCOMPARE(sale.at(2).toString(), QStringLiteral("20260105"));
    QCOMPARE(receipt.at(2), QStringLiteral("09:05:03 操作员: ") + sale.at(3).toString());
    QCOMPARE(sale.at(9).toString(), settled);
    // The goods total is what went into the takings, to the last bit, and what was printed.
    const double takings = shop.value(QStringLiteral("SELECT 销售额 FROM 业绩 WHERE 日期 = '20260105'")).toDouble();
    // Compared by == because QCOMPARE would accept doubles that differ in the last bits; the 17
    // digits in the message are enough to show such a difference.
    QVERIFY2(sale.at(4).toDouble() == takings, qPrintable(QString::number(takings, 'g', 17)));
    QVERIFY(receipt.contains(QStringLiteral("合计: ") + moneyText(takings) + QStringLiteral("元")));
    const QString labels[] = {QStringLiteral("现金: "), QStringLiteral("支票: "), QStringLiteral("刷卡: ")};
    for (int i = 0; i < 3; ++i) {
        const double amount = sale.at(5 + i).toDouble();
        const bool printed = receipt.contains(labels[i] + moneyText(amount) + QStringLiteral("元"));
        // An amount above 0 has to be on the receipt, and one that is not above 0 has to be
        // exactly 0, so a negative box cannot slip into the journal.
        QVERIFY2(amount > 0 ? printed : amount == 0, qPrintable(labels[i] + QString::number(amount)));
    }
    QVERIFY(receipt.contains(QStringLiteral("找零: ") + moneyText(sale.at(8).toDouble()) + QStringLiteral("元")));

    const QList<QVariantList> lines = shop.rows(
        QStringLiteral("SELECT 行号, 商品编号, 商品名, 数量, 单价 FROM 销售明细 WHERE 单号 = 1 ORDER BY 行号"));
    // The expected receipt lines are built from the journal's rows, not from the scans, so a name,
    // quantity or price that was stored differently from what was printed shows up.
    QStringList expected;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QVariantList& line = lines.at(i);
        // Line numbers count from 1 without a gap, in the order of the receipt.
        QCOMPARE(line.at(0).toInt(), int(i + 1));
        expected << itemLines(line.at(2).toString(), line.at(3).toDouble(), line.at(4).toDouble());
        if (line.at(1).toDouble() == deletedArticle)
            QCOMPARE(line.at(4).toDouble(), 0.0);
    }
    // The item lines begin right below the heading. The rule of dashes expected straight after
    // them shows that the receipt has no item that the journal lacks.
    const qsizetype first = receipt.indexOf(QStringLiteral("名称       数量  单价        小计")) + 1;
    QCOMPARE(receipt.mid(first, expected.size()), expected);
    QCOMPARE(receipt.at(first + expected.size()), QString(51, u'-'));
}

// Sale numbers are 1, 2, 3, ...: a dropped sale keeps its number, a restart goes on after it.
void JournalTest::numbersCountUpWithoutGapsOverFailuresAndRestarts() {
    TestShop shop;
    shop.addArticle(7, QStringLiteral("可乐"), 2.5);
    {
        // The block ends this Program before the next one is made, which stands for closing the
        // till and starting it again.
        Program program(shop.platform, shop.folder());
        QVERIFY(program.start());
        scanAndSettle(program.main(), {QStringLiteral("7")}, {QStringLiteral("5")});
        scanAndSettle(program.main(), {QStringLiteral("7")}, {QStringLiteral("5")});
        // The third sale gets its number before its receipt fails. The till then asks to exit with
        // status 1, and the number stays used.
        shop.printer.failing = true;
        scanAndSettle(program.main(), {QStringLiteral("7")}, {QStringLiteral("5")});
        QCOMPARE(shop.exit.statuses, QList<int>({1}));
    }
    shop.printer.failing = false;
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    scanAndSettle(program.main(), {QStringLiteral("7")}, {QStringLiteral("5")});
    QCOMPARE(shop.rows(QStringLiteral("SELECT 单号, 状态 FROM 销售单 ORDER BY 单号")),
             QList<QVariantList>({{1, settled}, {2, settled}, {3, QStringLiteral("已作废")}, {4, settled}}));
    // The remark keeps the printer's own error text behind a fixed beginning.
    QCOMPARE(shop.value(QStringLiteral("SELECT 说明 FROM 销售单 WHERE 单号 = 3")).toString(),
             QStringLiteral("打印失败: 打印机出错"));
    // Three settled sales of 2.50; the dropped one adds nothing.
    QCOMPARE(shop.value(QStringLiteral("SELECT 销售额 FROM 业绩")).toDouble(), 7.5);
}

// The takings start at 100 and the sale is worth 5.00, so 105 means settled and 100 means dropped
// or still open. The fate travels as an int and is cast back to JobFate in the test.
void JournalTest::saleLeftBeingPrintedIsSettledOrDroppedAtStartUp_data() {
    QTest::addColumn<int>("fate");
    QTest::addColumn<QString>("state");
    QTest::addColumn<double>("takings");
    QTest::newRow("a receipt that reached the printer settles its sale") << int(JobFate::Reached) << settled << 105.0;
    QTest::newRow("a receipt that never reached the printer drops its sale")
        << int(JobFate::Lost) << QStringLiteral("已作废") << 100.0;
    QTest::newRow("a receipt the print system cannot tell about keeps its sale being printed")
        << int(JobFate::Unknown) << QStringLiteral("打印中") << 100.0;
}

void JournalTest::saleLeftBeingPrintedIsSettledOrDroppedAtStartUp() {
    QFETCH(int, fate);
    QFETCH(QString, state);
    QFETCH(double, takings);
    TestShop shop;
    // The sale is of the 4th, while sales made by the test till are dated the 5th. Takings booked
    // on the day of the restart would show as a second row.
    shop.addTakings(QStringLiteral("20260104"), 100);
    // A line left pending by the interrupted run; the start has to clear it, whatever becomes of
    // the sale.
    shop.addPendingLine(7, QStringLiteral("Default"), 2);
    QCOMPARE(leaveSaleBeingPrinted(shop, QString()), 1);
    // Set before start(), because the printer is asked about the job during start-up.
    shop.printer.fateAnswer = JobFate(fate);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    QCOMPARE(shop.rows(QStringLiteral("SELECT 状态 FROM 销售单")), QList<QVariantList>({{state}}));
    const QString remark = shop.value(QStringLiteral("SELECT 说明 FROM 销售单")).toString();
    // A sale decided at start-up says so in its remark; one left open must have none yet.
    QVERIFY2(JobFate(fate) == JobFate::Unknown ? remark.isEmpty() : remark.startsWith(QStringLiteral("程序中断后")),
             qPrintable(remark));
    // Into the takings of the sale's own day, once, however often the till starts again.
    QCOMPARE(shop.rows(QStringLiteral("SELECT 日期, 销售额 FROM 业绩")),
             QList<QVariantList>({{QStringLiteral("20260104"), takings}}));
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 临时")).toInt(), 0);
    // The lines stay in the journal even when the sale is dropped.
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 销售明细")).toInt(), 1);
    // The print system's answer is enough here, so the cashier is not asked.
    QVERIFY(shop.dialogs.shown.isEmpty());
    Program again(shop.platform, shop.folder());
    QVERIFY(again.start());
    // A sale settled twice would make this 110.
    QCOMPARE(shop.value(QStringLiteral("SELECT 销售额 FROM 业绩")).toDouble(), takings);
    // Only an undecided sale has anything left to settle; the other two fates end here.
    if (JobFate(fate) != JobFate::Unknown)
        return;
    // Once the print system answers again, the sale is settled into its own day, once.
    shop.printer.fateAnswer = JobFate::Reached;
    Program answered(shop.platform, shop.folder());
    QVERIFY(answered.start());
    QCOMPARE(shop.rows(QStringLiteral("SELECT 状态 FROM 销售单")), QList<QVariantList>({{settled}}));
    QCOMPARE(shop.rows(QStringLiteral("SELECT 日期, 销售额 FROM 业绩")),
             QList<QVariantList>({{QStringLiteral("20260104"), 105.0}}));
}

// The remark names the cashier as the one who decided, which sets these sales apart from those
// that the print system decided.
void JournalTest::saleLeftOnAPrinterWithoutRecordIsTheCashiersToDecide_data() {
    QTest::addColumn<bool>("printed");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<double>("takings");
    QTest::newRow("Yes settles the sale into the takings of its own day")
        << true << settled << QStringLiteral("程序中断后结算: 收银员确认小票已打印出来") << 105.0;
    QTest::newRow("No drops the sale") << false << QStringLiteral("已作废")
                                       << QStringLiteral("程序中断后作废: 收银员确认小票没有打印出来") << 100.0;
}

// A device or a network printer keeps no job that could be looked up: a sale left being
// printed on one is asked about, whatever the print system would say of a job by its name.
void JournalTest::saleLeftOnAPrinterWithoutRecordIsTheCashiersToDecide() {
    QFETCH(bool, printed);
    QFETCH(QString, state);
    QFETCH(QString, remark);
    QFETCH(double, takings);
    TestShop shop;
    shop.addTakings(QStringLiteral("20260104"), 100);
    QCOMPARE(leaveSaleBeingPrinted(shop, LinePrinter::noRecordReference(QStringLiteral("tcp://192.168.1.50:9100"))), 1);
    // The print system is made to say the opposite of the cashier. With Yes it claims the receipt
    // was lost, and the sale must still be settled at 105; with No it claims the receipt arrived,
    // and the takings must stay at 100.
    shop.printer.fateAnswer = printed ? JobFate::Lost : JobFate::Reached;
    shop.dialogs.yesNoAnswers = {printed};
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());

    QCOMPARE(shop.dialogs.shown.size(), 1);
    QCOMPARE(shop.dialogs.shown.first().kind, RecordingDialogs::Shown::Kind::Question);
    QCOMPARE(shop.dialogs.shown.first().title, QStringLiteral("询问"));
    // The question gives what the cashier needs to find the paper: number, time, total and
    // printer. The printer is shown without the marking that its stored reference carries.
    QCOMPARE(shop.dialogs.shown.first().text,
             QStringLiteral("上次程序中断时, 这笔销售的小票正在打印:\n单号: 1\n时间: 2026年01月04日 22:00:00\n"
                            "合计: 5.00元\n打印机: tcp://192.168.1.50:9100\n\n小票打印出来了吗?"));
    QCOMPARE(shop.rows(QStringLiteral("SELECT 状态, 说明 FROM 销售单")), QList<QVariantList>({{state, remark}}));
    QCOMPARE(shop.rows(QStringLiteral("SELECT 日期, 销售额 FROM 业绩")),
             QList<QVariantList>({{QStringLiteral("20260104"), takings}}));
    // Decided once: the next start asks nothing and adds nothing.
    shop.dialogs.clear();
    Program again(shop.platform, shop.folder());
    QVERIFY(again.start());
    QVERIFY(shop.dialogs.shown.isEmpty());
    QCOMPARE(shop.value(QStringLiteral("SELECT 销售额 FROM 业绩")).toDouble(), takings);
}

// The journal knows which printer a sale's receipt went to from before its first byte.
void JournalTest::saleKeepsItsPrinterBeforeTheReceiptIsSent() {
    TestShop shop;
    shop.addArticle(7, QStringLiteral("可乐"), 2.5);
    // Makes the test printer behave as one that keeps no record of its jobs.
    shop.printer.noRecordPrinter = QStringLiteral("/dev/usb/lp0");
    QVariantList whileSent;
    // The lambda reads the journal while the receipt is on its way, not after the sale is over. If
    // there were no row yet, value(0) would give an empty list and the comparison below would
    // fail.
    shop.printer.delivered = [&] {
        whileSent = shop.rows(QStringLiteral("SELECT 状态, 打印作业 FROM 销售单")).value(0);
    };
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    scanAndSettle(program.main(), {QStringLiteral("7")}, {QStringLiteral("5")});

    // Had the run ended at this moment, the next start would find the sale open together with its
    // printer, which is what it needs to put the question to the cashier.
    QCOMPARE(whileSent, QVariantList({QStringLiteral("打印中"), QStringLiteral("printer:/dev/usb/lp0")}));
    QCOMPARE(shop.value(QStringLiteral("SELECT 状态 FROM 销售单")).toString(), settled);
    QCOMPARE(shop.value(QStringLiteral("SELECT 销售额 FROM 业绩")).toDouble(), 2.5);
}

void JournalTest::moneyIsKeptToTheCent_data() {
    QTest::addColumn<QStringList>("scans");
    QTest::addColumn<QStringList>("tenders");
    // 合计, 现金, 支票, 刷卡, 找零 as stored, and the receipt's change line.
    QTest::addColumn<QList<double>>("stored");
    QTest::addColumn<QString>("changeLine");
    // Three times 1.15 is 3.4499999999999997 as a double, so taking the total from 3.45 unrounded
    // would leave a trace of change.
    QTest::newRow("three at 1.15 paid exactly by card: 3.45 and a change of 0")
        << QStringList(3, QStringLiteral("115")) << QStringList{QString(), QString(), QStringLiteral("3.45")}
        << QList<double>{3.45, 0, 0, 3.45, 0} << QStringLiteral("找零: 0.00元");
    // 0.1 + 0.2 gives 0.30000000000000004, a trace more than the 0.3 paid. Rounding that negative
    // change to the cent can give -0.0, which must not be stored either.
    QTest::newRow("0.10 and 0.20 paid exactly by cheque: a change of minus a trace is 0")
        << QStringList{QStringLiteral("1"), QStringLiteral("2")}
        << QStringList{QString(), QStringLiteral("0.3"), QString()} << QList<double>{0.3, 0, 0.3, 0, 0}
        << QStringLiteral("找零: 0.00元");
    // The cash is rounded first, to 10.00, and the change follows from that: 10.00 - 1.15 = 8.85.
    QTest::newRow("cash typed with a third decimal is kept as printed")
        << QStringList{QStringLiteral("115")} << QStringList{QStringLiteral("10.004"), QString(), QString()}
        << QList<double>{1.15, 10, 0, 0, 8.85} << QStringLiteral("找零: 8.85元");
}

// Money goes into the journal as the receipt prints it, and into the takings from there.
void JournalTest::moneyIsKeptToTheCent() {
    QFETCH(QStringList, scans);
    QFETCH(QStringList, tenders);
    QFETCH(QList<double>, stored);
    QFETCH(QString, changeLine);
    TestShop shop;
    shop.addArticle(1, QStringLiteral("糖"), 0.1);
    shop.addArticle(2, QStringLiteral("盐"), 0.2);
    shop.addArticle(115, QStringLiteral("醋"), 1.15);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    scanAndSettle(program.main(), scans, tenders);

    QVERIFY2(shop.exit.statuses.isEmpty(), qPrintable(shop.dialogs.messageTexts().join(u'\n')));
    QVERIFY(shop.printer.lastDocumentLines().contains(changeLine));
    const QVariantList sale = shop.rows(QStringLiteral("SELECT 合计, 现金, 支票, 刷卡, 找零 FROM 销售单")).value(0);
    // Without a sale, value(0) gives an empty list, and the loop would read past its end.
    QCOMPARE(sale.size(), stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const double value = sale.at(i).toDouble();
        // The sign is tested separately, because -0.0 == 0 is true.
        QVERIFY2(value == stored.at(i) && !std::signbit(value),
                 qPrintable(QStringLiteral("column %1: %2").arg(i).arg(value, 0, 'g', 17)));
    }
    const double takings = shop.value(QStringLiteral("SELECT 销售额 FROM 业绩")).toDouble();
    // The takings have to equal the rounded total, 3.45 in the first row, and not the raw sum of
    // the products.
    QVERIFY2(takings == stored.first(), qPrintable(QString::number(takings, 'g', 17)));
}

void JournalTest::oldDatabaseGetsTheJournalAndLosesNothing() {
    TestShop shop;
    if (shop.onServer())
        QSKIP("an SQLite file from before the journal: tst_server has the server's case");
    // The shop's own database has to go first, since creating the old tables in it would fail on
    // those already there.
    QFile::remove(shop.databasePath());
    makeOldShop(shop.databasePath());
    // The file was replaced under the same path, so the shop connects anew to read the new one.
    shop.reconnect();
    const QByteArray before = dumpOfOldTables(shop);
    {
        Store store;
        store.open(shop.databasePath());
        // Opening the store is what adds the journal. It holds no sale yet, so there is no first
        // day either.
        QCOMPARE(store.journalState(), JournalState::Added);
        QCOMPARE(store.firstJournalDay(), std::nullopt);
    }
    QCOMPARE(dumpOfOldTables(shop), before);
    QTemporaryDir newShop;
    Store::createEmpty(newShop.filePath(QStringLiteral("新.mdb")));
    // An upgraded shop must end up with the same tables as a newly created one, so that later code
    // need not tell them apart.
    QCOMPARE(tablesOfFile(shop.databasePath()), tablesOfFile(newShop.filePath(QStringLiteral("新.mdb"))));
    Store again;
    again.open(shop.databasePath());
    // The second open finds the journal in place and does not report it as added again.
    QCOMPARE(again.journalState(), JournalState::Present);
}

void JournalTest::databaseThatCannotTakeTheJournalRunsWithoutIt_data() {
    // The arrangement is either the word read-only or an SQL statement to run on the old shop.
    QTest::addColumn<QString>("arrangement");
    QTest::addColumn<QStringList>("messages");
    // SQLite writes nothing to a file whose header asks for a newer writer (byte 18 above 2);
    // the till's start-up fails on it when it empties the pending lines.
    QTest::newRow("a file that cannot be written fails at start-up")
        << QStringLiteral("read-only")
        << QStringList{
               QStringLiteral("数据库错误: 删除待结算商品\nattempt to write a readonly database Unable to fetch row")};
    // 销售单 is there with a single column and 销售明细 is missing, so the journal can be neither used
    // nor created.
    QTest::newRow("a file with half a journal runs without it and says so once")
        << QStringLiteral("CREATE TABLE 销售单 (单号 INTEGER)")
        << QStringList{QStringLiteral("数据库中不能建立销售记录(销售单、销售明细), 本次运行不记录每笔销售。")};
}

void JournalTest::databaseThatCannotTakeTheJournalRunsWithoutIt() {
    QFETCH(QString, arrangement);
    QFETCH(QStringList, messages);
    TestShop shop;
    if (shop.onServer())
        QSKIP("an SQLite file from before the journal that cannot take it");
    QFile::remove(shop.databasePath());
    makeOldShop(shop.databasePath());
    shop.reconnect();
    if (arrangement == QStringLiteral("read-only")) {
        // The write version in the header binds SQLite whoever runs the test, whereas file
        // permissions do not stop root. The file closes at the end of this branch, before the
        // store opens it.
        QFile file(shop.databasePath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(18));
        QVERIFY(file.write("\x03", 1) == 1);
    } else {
        shop.exec(arrangement);
    }
    const QByteArray before = dumpOfOldTables(shop);
    {
        Store store;
        store.open(shop.databasePath());
        // In both cases the store still opens and reports the journal as off instead of throwing.
        QCOMPARE(store.journalState(), JournalState::Off);
    }
    Program program(shop.platform, shop.folder());
    // A missing journal does not keep the till from starting; a database that cannot be written
    // does.
    QCOMPARE(program.start(), arrangement != QStringLiteral("read-only"));
    QCOMPARE(shop.dialogs.messageTexts(), messages);
    QCOMPARE(dumpOfOldTables(shop), before);
    // Creating the journal is all or nothing: the failed attempt must not leave 销售明细 behind.
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = '销售明细'")).toInt(), 0);
}

// The main window is a widget, so these tests need the full application object, not the one
// without a GUI.
QTEST_MAIN(JournalTest)
#include "tst_journal.moc"
