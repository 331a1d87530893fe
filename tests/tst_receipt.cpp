/*
 * Checks the printed receipt line for line, from the pending sale in the database to the document
 * the printer receives. Each test starts with a fresh shop, three articles and an open Store, both
 * set up by init(). Most tests add pending lines and call printPendingReceipt, which reads the
 * sale and prints it without settling it. The last one settles two sales through the terminal
 * window instead. Expected receipts are put together from head(), the item and tender lines, and
 * tail().
 */
#include "app/program.h"
#include "core/failure.h"
#include "printing/receipt.h"
#include "support/testshop.h"
#include "support/windowcontrols.h"
#include "terminal/pendingsale.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <QTest>

namespace {

const QString ruler51 = QStringLiteral("---------------------------------------------------");

// The date and time are constants, so these lines match only because the sale is read with the
// shop's own clock. Five lines come before the first item; the last test relies on the time
// standing third.
QStringList head(const QString& greeting = QStringLiteral("欢迎光临")) {
    return {greeting, QStringLiteral("2026年01月05日"), QStringLiteral("09:05:03 操作员: Default"), ruler51,
            QStringLiteral("名称       数量  单价        小计")};
}

// The note brings its own ruler in front. Without a note both are left out, and the closing ruler,
// blank line and ruler follow directly.
QStringList tail(const QStringList& noteLines = {}) {
    QStringList lines;
    if (!noteLines.isEmpty())
        lines << ruler51 << noteLines;
    return lines << ruler51 << QString() << ruler51;
}

// Opening for writing empties the file, so earlier settings are gone. A failed QVERIFY returns
// only from this helper: it marks the test as failed, but the caller carries on.
void writeIni(TestShop& shop, const QString& shopName, const QString& note) {
    QFile ini(shop.iniPath());
    QVERIFY(ini.open(QIODevice::WriteOnly));
    QStringEncoder gbk("GBK");
    ini.write(gbk(QStringLiteral("[系统设置]\r\n商店名称=") + shopName + QStringLiteral("\r\n附言=") + note +
                  QStringLiteral("\r\n")));
}

// The receipt of Default's pending sale, as the settlement reads and prints it; the goods total.
double printPendingReceipt(TestShop& shop, Store& conn, const Tender& tender) {
    // Only the lines pending for Default belong to this sale, and the settings come from
    // Config.ini in the shop's folder. Reading is finished before the first line is printed.
    const SaleRecord sale = receiptSale(conn, shop.clock, shop.folder(), QStringLiteral("Default"), Payment{tender});
    PrintReceipt(shop.printer, sale);
    return sale.goodsTotal;
}

} // namespace

class ReceiptTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void receiptLineForLine_data();
    void receiptLineForLine();
    void itemLinesAndTotal_data();
    void itemLinesAndTotal();
    void shopNameAndFooterNote_data();
    void shopNameAndFooterNote();
    void missingSettingsAreWrittenBack();
    void failingStepSendsNothing_data();
    void failingStepSendsNothing();
    void theTillsReceiptCarriesItsNumberOnlyWithTheExtensions_data();
    void theTillsReceiptCarriesItsNumberOnlyWithTheExtensions();

private:
    // Declared before conn, so that it is destroyed after it: members go in reverse order, and the
    // connection closes while the shop's database still exists.
    std::unique_ptr<TestShop> shop;
    std::unique_ptr<Store> conn;
};

// The old connection is closed before its shop is taken down, and the old shop is gone before the
// new one is built.
void ReceiptTest::init() {
    conn.reset();
    shop.reset();
    shop = std::make_unique<TestShop>();
    shop->addArticle(7, QStringLiteral("可口可乐"), 2.5);
    shop->addArticle(12, QStringLiteral("面包"), 4);
    shop->addArticle(8, QStringLiteral("特大号矿泉水"), 1.5);
    conn = std::make_unique<Store>();
    conn->open(shop->databasePath());
}

void ReceiptTest::receiptLineForLine_data() {
    QTest::addColumn<double>("cash");
    QTest::addColumn<double>("cheque");
    QTest::addColumn<double>("card");
    QTest::addColumn<QStringList>("tenderLines");
    const QString total = QStringLiteral("合计: 14.50元");
    QTest::newRow("cash and card print their lines, an empty cheque none")
        << 50.0 << 0.0 << 20.0
        << QStringList{total, QStringLiteral("现金: 50.00元"), QStringLiteral("刷卡: 20.00元"),
                       QStringLiteral("找零: 55.50元")};
    // The cheque of -3.00 leaves no trace: the change prints as 0.00, not as -3.00.
    QTest::newRow("a negative amount prints no line")
        << 14.5 << -3.0 << 0.0 << QStringList{total, QStringLiteral("现金: 14.50元"), QStringLiteral("找零: 0.00元")};
    QTest::newRow("all three tenders print in order")
        << 10.0 << 2.0 << 2.5
        << QStringList{total, QStringLiteral("现金: 10.00元"), QStringLiteral("支票: 2.00元"),
                       QStringLiteral("刷卡: 2.50元"), QStringLiteral("找零: 0.00元")};
}

void ReceiptTest::receiptLineForLine() {
    QFETCH(double, cash);
    QFETCH(double, cheque);
    QFETCH(double, card);
    QFETCH(QStringList, tenderLines);
    shop->addPendingLine(7, QStringLiteral("Default"), 3);
    shop->addPendingLine(12, QStringLiteral("Default"), 1);
    shop->addPendingLine(8, QStringLiteral("Default"), 2);
    // Another operator's line, which must appear neither among the items nor in the total.
    shop->addPendingLine(12, QStringLiteral("Other"), 9);

    const double total = printPendingReceipt(*shop, *conn, Tender::cashChequeCard(cash, cheque, card));

    // 3 x 2.50 + 1 x 4.00 + 2 x 1.50 = 14.50.
    QCOMPARE(total, 14.5);
    QCOMPARE(shop->printer.documents.size(), 1);
    // A name reaching past column 10 sends the quantity to column 10 of the next line.
    const QStringList items{QStringLiteral("可口可乐 3    2.50     7.50"),
                            QStringLiteral("面包     1    4.00     4.00"), QStringLiteral("特大号矿泉水"),
                            QStringLiteral("         2    1.50     3.00"), ruler51};
    QCOMPARE(shop->printer.lastDocumentLines(), head() + items + tenderLines + tail());
    // Nothing in the database changed.
    QCOMPARE(shop->value(QStringLiteral("SELECT count(*) FROM 临时")).toInt(), 4);
    // Printing comes apart from settling: no sale may be recorded just because a receipt was
    // printed.
    QCOMPARE(shop->value(QStringLiteral("SELECT count(*) FROM 业绩")).toInt(), 0);
}

// The second row tells rounding for print from rounding for sums. Both lines are worth exactly
// 0.125 and print as 0.13, yet the total is 0.25 and not 0.26. In the first row article 99 does
// not exist, so its two pieces print at 0.00 and the total stays 2.50.
void ReceiptTest::itemLinesAndTotal_data() {
    QTest::addColumn<QList<QVariantList>>("articles");
    QTest::addColumn<QList<QVariantList>>("pending");
    QTest::addColumn<double>("cash");
    QTest::addColumn<double>("total");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("a deleted article prints as (商品已删除) at 0.00 and counts 0")
        << QList<QVariantList>{} << QList<QVariantList>{{7, 1}, {99, 2}} << 5.0 << 2.5
        << QStringList{QStringLiteral("可口可乐 1    2.50     2.50"),
                       QStringLiteral("(商品已删除)"),
                       QStringLiteral("         2    0.00     0.00"),
                       ruler51,
                       QStringLiteral("合计: 2.50元"),
                       QStringLiteral("现金: 5.00元"),
                       QStringLiteral("找零: 2.50元")};
    // The change is worked out from the unrounded total.
    QTest::newRow("two products of 0.125 print as 0.13 each and total 0.25")
        << QList<QVariantList>{{1, QStringLiteral("糖"), 0.125}, {2, QStringLiteral("盐"), 0.0625}}
        << QList<QVariantList>{{1, 1}, {2, 2}} << 1.0 << 0.25
        << QStringList{QStringLiteral("糖       1    0.13     0.13"),
                       QStringLiteral("盐       2    0.06     0.13"),
                       ruler51,
                       QStringLiteral("合计: 0.25元"),
                       QStringLiteral("现金: 1.00元"),
                       QStringLiteral("找零: 0.75元")};
}

void ReceiptTest::itemLinesAndTotal() {
    QFETCH(QList<QVariantList>, articles);
    QFETCH(QList<QVariantList>, pending);
    QFETCH(double, cash);
    QFETCH(double, total);
    QFETCH(QStringList, lines);
    // These come on top of the three articles from init(), so their numbers must differ from 7, 8
    // and 12.
    for (const QVariantList& article : articles)
        shop->addArticle(article.at(0).toDouble(), article.at(1).toString(), article.at(2).toDouble());
    for (const QVariantList& line : pending)
        shop->addPendingLine(line.at(0).toDouble(), QStringLiteral("Default"), line.at(1).toDouble());
    QCOMPARE(printPendingReceipt(*shop, *conn, Tender::cashChequeCard(cash, 0, 0)), total);
    // Skips the head and stops after the expected lines; the tail is covered by other tests.
    QCOMPARE(shop->printer.lastDocumentLines().mid(head().size(), lines.size()), lines);
}

// The note holds \n as two typed characters, a backslash and an n, which become CR and LF. Both
// count towards the 15 characters after which a line is wrapped.
void ReceiptTest::shopNameAndFooterNote_data() {
    QTest::addColumn<QString>("shopName");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("greeting");
    QTest::addColumn<QStringList>("noteLines");
    QTest::newRow("the shop name follows the greeting, no note no block")
        << QStringLiteral("小王超市") << QString() << QStringLiteral("欢迎光临小王超市") << QStringList();
    QTest::newRow("a \\n between 4 and 5 characters breaks the line once")
        << QString() << QStringLiteral("谢谢惠顾\\n欢迎再来!") << QStringLiteral("欢迎光临")
        << QStringList{QStringLiteral("谢谢惠顾"), QStringLiteral("欢迎再来!")};
    // The wrap comes as soon as the 15th character is reached, without looking whether more text
    // follows, so an empty line remains.
    QTest::newRow("exactly 15 characters leave a blank line")
        << QString() << QStringLiteral("一二三四五六七八九十一二三四五") << QStringLiteral("欢迎光临")
        << QStringList{QStringLiteral("一二三四五六七八九十一二三四五"), QString()};
    QTest::newRow("16 characters wrap after the 15th")
        << QString() << QStringLiteral("一二三四五六七八九十一二三四五六") << QStringLiteral("欢迎光临")
        << QStringList{QStringLiteral("一二三四五六七八九十一二三四五"), QStringLiteral("六")};
    // 13 characters, then CR as the 14th and LF as the 15th: the line has just ended when the wrap
    // adds another end, which gives the blank line.
    QTest::newRow("a \\n whose LF is the 15th character leaves a blank line")
        << QString() << QStringLiteral("一二三四五六七八九十一二三\\n四") << QStringLiteral("欢迎光临")
        << QStringList{QStringLiteral("一二三四五六七八九十一二三"), QString(), QStringLiteral("四")};
    // 14 characters and CR make 15, so the wrap falls before the LF. The result must still be one
    // line end, with no blank line before 五.
    QTest::newRow("the wrap falling between CR and LF gives one line end")
        << QString() << QStringLiteral("一二三四五六七八九十一二三四\\n五") << QStringLiteral("欢迎光临")
        << QStringList{QStringLiteral("一二三四五六七八九十一二三四"), QStringLiteral("五")};
    QTest::newRow("a capital \\N is no line end")
        << QString() << QStringLiteral("a\\Nb") << QStringLiteral("欢迎光临") << QStringList{QStringLiteral("a\\Nb")};
}

void ReceiptTest::shopNameAndFooterNote() {
    QFETCH(QString, shopName);
    QFETCH(QString, note);
    QFETCH(QString, greeting);
    QFETCH(QStringList, noteLines);
    writeIni(*shop, shopName, note);
    shop->addPendingLine(12, QStringLiteral("Default"), 1);
    printPendingReceipt(*shop, *conn, Tender::cashChequeCard(4, 0, 0));
    const QStringList middle{QStringLiteral("面包     1    4.00     4.00"), ruler51, QStringLiteral("合计: 4.00元"),
                             QStringLiteral("现金: 4.00元"), QStringLiteral("找零: 0.00元")};
    QCOMPARE(shop->printer.lastDocumentLines(), head(greeting) + middle + tail(noteLines));
}

// Reading a receipt's settings has a side effect: both keys are missing and have empty defaults,
// so they are written to a new Config.ini, the shop name first.
void ReceiptTest::missingSettingsAreWrittenBack() {
    if (shop->onServer())
        QSKIP("a shop on a server is named in Config.ini, which is then never missing");
    QVERIFY(!QFile::exists(shop->iniPath()));
    shop->addPendingLine(12, QStringLiteral("Default"), 1);
    printPendingReceipt(*shop, *conn, Tender::cashChequeCard(4, 0, 0));
    QCOMPARE(shop->printer.lastDocumentLines().first(), QStringLiteral("欢迎光临"));
    QFile ini(shop->iniPath());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // The file is decoded as GBK, the encoding a newly made Config.ini gets.
    const QString text = QStringDecoder("GBK")(ini.readAll());
    QCOMPARE(text, QStringLiteral("[系统设置]\r\n商店名称=\r\n附言=\r\n"));
}

// One row fails while the sale is being read, the other when the document goes to the printer.
void ReceiptTest::failingStepSendsNothing_data() {
    QTest::addColumn<QString>("breakage");
    QTest::addColumn<bool>("printerFails");
    QTest::newRow("the goods table failing half-way") << QStringLiteral("DROP TABLE 商品") << false;
    QTest::newRow("the printer refusing the job") << QString() << true;
}

// A failure at either step must reach the caller as a Failure and leave no document behind, not
// even a partial one.
void ReceiptTest::failingStepSendsNothing() {
    QFETCH(QString, breakage);
    QFETCH(bool, printerFails);
    shop->addPendingLine(12, QStringLiteral("Default"), 1);
    if (!breakage.isEmpty())
        shop->exec(breakage);
    shop->printer.failing = printerFails;
    QVERIFY_THROWS_EXCEPTION(Failure, printPendingReceipt(*shop, *conn, Tender::cashChequeCard(4, 0, 0)));
    QVERIFY(shop->printer.documents.isEmpty());
    // The next document starts clean: nothing of the abandoned one is left over.
    shop->printer.failing = false;
    // Lines printed before the failure could still be waiting in the printer. This one must come
    // out alone, or the next customer's receipt would begin with the abandoned one.
    shop->printer.PrintLine(QStringLiteral("next"));
    shop->printer.EndDocument();
    QCOMPARE(shop->printer.lastDocumentLines(), QStringList({QStringLiteral("next")}));
}

void ReceiptTest::theTillsReceiptCarriesItsNumberOnlyWithTheExtensions_data() {
    QTest::addColumn<QString>("configLine");
    QTest::addColumn<bool>("numbered");
    QTest::newRow("without 扩展功能 the receipt is the plain one") << QString() << false;
    QTest::newRow("扩展功能=0 too") << QStringLiteral("扩展功能=0") << false;
    QTest::newRow("扩展功能=1 adds 单号 under the time and the barcode at the end")
        << QStringLiteral("扩展功能=1") << true;
}

// Two sales settled through the terminal window: each receipt line for line, the second
// numbered 2.
void ReceiptTest::theTillsReceiptCarriesItsNumberOnlyWithTheExtensions() {
    QFETCH(QString, configLine);
    QFETCH(bool, numbered);
    // The program works on the shop's database by itself here, so the connection opened by init()
    // is closed first.
    conn.reset();
    // The setting has to be in Config.ini before the program is created and started.
    if (!configLine.isEmpty())
        shop->addConfigLine(configLine);
    Program program(shop->platform, shop->folder());
    QVERIFY(program.start());
    const TerminalControls ui(program.main());
    // Both sales go through the same running program, so the second also shows that the window is
    // ready for a new sale after settling.
    for (int sale = 1; sale <= 2; ++sale) {
        ui.Text1->setText(QStringLiteral("12"));
        // Return in this field enters article 12, so the item is pending before the payment of 5
        // is typed and the button settles the sale.
        QTest::keyClick(ui.Text1, Qt::Key_Return);
        ui.Text2->setText(QStringLiteral("5"));
        ui.Command1->click();
        QStringList lines = head();
        // Index 3 is the place between the time and the ruler. The insertion has to use the bare
        // head, before the item lines are added.
        if (numbered)
            lines.insert(3, QStringLiteral("单号: %1").arg(sale));
        lines << QStringLiteral("面包     1    4.00     4.00") << ruler51 << QStringLiteral("合计: 4.00元")
              << QStringLiteral("现金: 5.00元") << QStringLiteral("找零: 1.00元") << tail();
        QCOMPARE(shop->printer.lastDocumentLines(), lines);
        // The barcode is held apart from the text lines, so it needs its own check: XS1, then XS2,
        // or an empty string without the extensions.
        QCOMPARE(shop->printer.documents.last().barcode, numbered ? QStringLiteral("XS%1").arg(sale) : QString());
    }
    // No exit status may be recorded, since a failure inside a handler would show up there.
    QVERIFY(shop->exit.statuses.isEmpty());
}

// The last test opens real widgets, so this program needs a full application object, unlike one
// that only reads files.
QTEST_MAIN(ReceiptTest)
#include "tst_receipt.moc"
