// Receipts on ESC/POS printers over real transports: a FIFO and a pseudo-terminal as the
// device, a listener on 127.0.0.1 as the network printer, a raw CUPS queue. What arrives is
// read back with a small ESC/POS reader.
#include "app/program.h"
#include "core/failure.h"
#include "printing/escpos.h"
#include "printing/printertransport.h"
#include "printing/shopprinter.h"
#include "support/barcodes.h"
#include "support/command.h"
#include "support/cupsqueue.h"
#include "support/escposreader.h"
#include "support/fakeprinters.h"
#include "support/testshop.h"
#include "support/textfiles.h"
#include "support/windowcontrols.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTest>

#include <sys/stat.h>

// Needed for the test table's Script column, and it has to stand outside any namespace, before
// that column's first use.
Q_DECLARE_METATYPE(FakePrinter::Script)

namespace {

using Settings = QList<std::pair<QString, QString>>;

// Config.ini with the shop's keys and the printer keys given, in GBK.
QByteArray config(const Settings& settings) {
    // Both shop keys are written whatever is passed, so config({}) is a file without printer keys
    // and not an empty one.
    QString text = QStringLiteral("[系统设置]\r\n商店名称=\r\n附言=\r\n");
    for (const auto& [key, value] : settings)
        text += key + u'=' + value + QStringLiteral("\r\n");
    return gbk(text);
}

// Short enough for a test, long enough for a printer thread on a busy machine.
const PrinterTimeouts testTimeouts{3000, 1000, 1000, 1000};

// Scans 7, 8, 7 (可口可乐 twice, 特大号矿泉水 once: 6.50), then articles 1 to extraArticles,
// and settles with the tenders.
void settleSale(TestShop& shop, const QString& cash, const QString& card, int extraArticles = 0) {
    // Callers write Config.ini beforehand, as it names the printer. The program lives only within
    // this function; afterwards the shop's records, database and files remain to be checked.
    shop.addArticle(7, QStringLiteral("可口可乐"), 2.5);
    shop.addArticle(8, QStringLiteral("特大号矿泉水"), 1.5);
    QStringList scans{QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("7")};
    // The extra articles are numbered from 101, clear of 7 and 8: with extraArticles 40 they are
    // 101 to 140. At 1 each they raise the total from 6.50 to 46.50, so the cash has to cover
    // that.
    for (int number = 101; number <= 100 + extraArticles; ++number) {
        shop.addArticle(number, QStringLiteral("商品%1").arg(number), 1);
        scans.append(QString::number(number));
    }
    // The real printer code takes the place of the shop's recording printer, while dialogs, clock,
    // launcher and exit stay the shop's.
    ShopPrinter printer(shop.folder(), testTimeouts);
    Platform platform{shop.dialogs, printer, shop.clock, shop.launcher, shop.exit};
    Program program(platform, shop.folder());
    // On failure this returns from the helper only; the caller goes on and then fails on its own
    // comparisons.
    QVERIFY(program.start());
    const TerminalControls ui(program.main());
    for (const QString& scan : scans) {
        ui.Text1->setText(scan);
        QTest::keyClick(ui.Text1, Qt::Key_Return);
    }
    ui.Text2->setText(cash);
    ui.Text4->setText(card);
    // The sale is settled, or dropped, by the time the click returns, so callers compare messages
    // and tables at once. What the printer has read may still lag behind.
    ui.Command1->click();
}

// The bytes of the receipt of settleSale with 10 cash as the till sends them, without the
// status requests: measured once on a printer that reads them all.
qsizetype receiptSize() {
    // The static makes the measuring sale run once per process, on the first call, however many
    // rows ask for the size.
    static qsizetype size = [] {
        TestShop shop;
        const std::unique_ptr<FakePrinter> fake = fakeNetworkPrinter(FakePrinter::Behaviour::Ready);
        writeFile(shop.iniPath(), config({{QStringLiteral("打印机"), fake->address()}}));
        settleSale(shop, QStringLiteral("10"), QString());
        // QVERIFY returns without a value and so cannot be used in a function that returns a size;
        // a failed measurement aborts the run instead.
        if (!QTest::qWaitFor([&] { return fake->finished(); }, 30000))
            qFatal("the printer did not finish the receipt");
        // A printer that answers is asked for its status four times, each time with the three
        // bytes DLE EOT n, so 4 × 3 = 12 bytes do not belong to the receipt.
        return fake->received().size() - 12;
    }();
    return size;
}

// The receipt of that sale with 10 cash, the ruler wrapped at the given columns.
QStringList expectedReceipt(int columns) {
    const QString ruler(51, u'-');
    // The ruler has 51 dashes. At 64 columns it is one row; at 42 it becomes a row of 42 and a row
    // of 9.
    QStringList rulerRows{ruler.first(std::min(51, columns))};
    if (columns < 51)
        rulerRows.append(ruler.sliced(columns));
    QStringList lines{QStringLiteral("欢迎光临"), QStringLiteral("2026年01月05日"),
                      QStringLiteral("09:05:03 操作员: Default")};
    lines += rulerRows;
    // A Chinese character takes two columns. 可口可乐 fills 8, so its figures start in column 9 on the
    // same row; 特大号矿泉水 needs 12, so its figures go on a row of their own behind nine blanks.
    lines += {QStringLiteral("名称       数量  单价        小计"), QStringLiteral("可口可乐 2    2.50     5.00"),
              QStringLiteral("特大号矿泉水"), QStringLiteral("         1    1.50     1.50")};
    lines += rulerRows;
    // 2 × 2.50 + 1 × 1.50 = 6.50, and 10.00 in cash leaves 3.50 in change.
    lines += {QStringLiteral("合计: 6.50元"), QStringLiteral("现金: 10.00元"), QStringLiteral("找零: 3.50元")};
    lines += rulerRows;
    // The blank row before the last ruler. In the unwrapped receipt it has index 13 of 15, the
    // index missing from the raster rows expected below.
    lines += QString();
    lines += rulerRows;
    return lines;
}

// The rows of a raster image of so many equal rows that carry ink; -1 for ink that crosses
// from one row into the next.
QList<int> inkedRowIndexes(const EscPosPrintout& printout, int rowCount) {
    QList<int> rows;
    const int height = printout.image.height();
    // Scales the first and last dot line of each band of ink to a row number by integer division.
    // With 15 rows on 480 dot lines, a band from 64 to 95 gives 2 at both ends and counts as row
    // 2; one from 64 to 96 gives 2 and 3 and becomes -1. A printout without an image must have no
    // bands, as its height of 0 could not be divided by.
    for (const auto& [first, last] : printout.inkedRows())
        rows.append(first * rowCount / height == last * rowCount / height ? first * rowCount / height : -1);
    return rows;
}

// A raw queue on the shared scheduler passing jobs to the network printer at the address
// ("tcp://host:port"); the reason when none can be had here, else empty.
QString addRawQueue(std::unique_ptr<RawQueue>& queue, const QString& networkPrinter) {
    // Checked first, because adding a queue needs the scheduler. Callers turn a reason that is not
    // empty into a skipped test rather than a failure.
    if (!cupsSchedulerRuns())
        return QStringLiteral("no CUPS server is running here (scripts/test.sh starts one)");
    queue = std::make_unique<RawQueue>(QStringLiteral("corvane-escpos"),
                                       QStringLiteral("socket://") + networkPrinter.sliced(6));
    if (!queue->added())
        return QStringLiteral("cannot add a print queue (lpadmin needs root)");
    return {};
}

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort() {
    // Listening without naming a port lets the system pick a free one. The probe closes on return,
    // so connections to that port are refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

} // namespace

// The tests that print write a Config.ini naming a fake printer, run a whole sale through the
// program with settleSale, and then compare the bytes the printer collected with expectedReceipt.
// The others check which settings keep the program from starting. Table rows that need CUPS or
// zbarimg are skipped where these are not available.
class EscPosTest : public QObject {
    Q_OBJECT
private slots:
    void settingsShapeWhatThePrinterReceives_data();
    void settingsShapeWhatThePrinterReceives();
    void everyTransportDeliversTheReceipt_data();
    void everyTransportDeliversTheReceipt();
    void printerFailureLeavesTheSalePending_data();
    void printerFailureLeavesTheSalePending();
    void unknownSettingStopsStartUp_data();
    void unknownSettingStopsStartUp();
    void regularFileIsRefusedAsPrinter_data();
    void regularFileIsRefusedAsPrinter();
    void printerKeysAreNeverWrittenBack();
    void theReceiptsNumberReachesThePrinterWithItsBarcode_data();
    void theReceiptsNumberReachesThePrinterWithItsBarcode();
};

void EscPosTest::settingsShapeWhatThePrinterReceives_data() {
    QTest::addColumn<Settings>("settings");
    // An empty card tender means that the sale is paid with 10 in cash.
    QTest::addColumn<QString>("card");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("chineseMode");
    QTest::addColumn<int>("cuts");
    QTest::addColumn<int>("drawerKicks");
    QTest::addColumn<int>("imageWidth");
    // Rows of the page expected to carry ink; an empty list marks text mode, where no image is
    // sent.
    QTest::addColumn<QList<int>>("textRows");

    // Any width of at least 51 columns leaves the ruler in one piece, so 64 gives the unwrapped
    // receipt.
    const QStringList receipt80 = expectedReceipt(64);
    QTest::newRow("the defaults: 80 mm in GB18030 with FS &, the small font's 64 columns, cut, drawer shut")
        << Settings{} << QString() << receipt80 << true << 1 << 0 << 0 << QList<int>();
    QTest::newRow("58 mm wraps the ruler at the small font's 42 columns")
        << Settings{{QStringLiteral("纸宽"), QStringLiteral("58")}} << QString() << expectedReceipt(42) << true << 1
        << 0 << 0 << QList<int>();
    QTest::newRow("GB18030 without FS & sends the same bytes without entering Chinese mode")
        << Settings{{QStringLiteral("打印机编码"), QStringLiteral("GB18030-无FS")}} << QString() << receipt80 << false
        << 1 << 0 << 0 << QList<int>();
    QTest::newRow("UTF-8 with the cutter off") << Settings{{QStringLiteral("打印机编码"), QStringLiteral("UTF-8")},
                                                           {QStringLiteral("切纸"), QStringLiteral("0")}}
                                               << QString() << receipt80 << false << 0 << 0 << 0 << QList<int>();
    QTest::newRow("the drawer on opens for a sale with cash")
        << Settings{{QStringLiteral("钱箱"), QStringLiteral("1")}} << QString() << receipt80 << true << 1 << 1 << 0
        << QList<int>();
    // Paying by card replaces the cash line and leaves no change. The texts looked for must match
    // expectedReceipt exactly: indexOf would otherwise give -1, which replace does not accept.
    QStringList cardReceipt = receipt80;
    cardReceipt.replace(cardReceipt.indexOf(QStringLiteral("现金: 10.00元")), QStringLiteral("刷卡: 6.50元"));
    cardReceipt.replace(cardReceipt.indexOf(QStringLiteral("找零: 3.50元")), QStringLiteral("找零: 0.00元"));
    QTest::newRow("the drawer on stays shut for a sale paid by card")
        << Settings{{QStringLiteral("钱箱"), QStringLiteral("1")}} << QStringLiteral("6.5") << cardReceipt << true << 1
        << 0 << 0 << QList<int>();
    QTest::newRow("the drawer off stays shut for a sale with cash")
        << Settings{{QStringLiteral("钱箱"), QStringLiteral("0")}} << QString() << receipt80 << true << 1 << 0 << 0
        << QList<int>();
    // The receipt's 15 rows, ink on all but the blank one before the last ruler.
    QTest::newRow("raster on 80 mm: 576 dots, ink on each row of text")
        << Settings{{QStringLiteral("打印机编码"), QStringLiteral("位图")}} << QString() << QStringList() << false << 1
        << 0 << 576 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14};
    // At the smallest size 45 cells fit 384 dots: each of the four rulers takes two rows.
    QTest::newRow("raster on 58 mm: 384 dots, the rulers wrapped")
        << Settings{{QStringLiteral("打印机编码"), QStringLiteral("位图")},
                    {QStringLiteral("纸宽"), QStringLiteral("58")}}
        << QString() << QStringList() << false << 1 << 0 << 384
        << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18};
}

void EscPosTest::settingsShapeWhatThePrinterReceives() {
    QFETCH(Settings, settings);
    QFETCH(QString, card);
    QFETCH(QList<int>, textRows);
    // The last ruler is the page's final row, so its index plus one is the row count: 14 gives 15
    // rows on 80 mm, 18 gives 19 on 58 mm.
    const int rowCount = textRows.isEmpty() ? 0 : textRows.last() + 1;
    TestShop shop;
    // The fake comes first because Config.ini has to name its address.
    const std::unique_ptr<FakePrinter> fake = fakeFifoPrinter(shop.folder());
    writeFile(shop.iniPath(), config(Settings{{QStringLiteral("打印机"), fake->address()}} + settings));
    // The reader cannot tell the encoding from the bytes and has to be told how to decode the
    // text.
    const bool utf8 = settings.contains({QStringLiteral("打印机编码"), QStringLiteral("UTF-8")});

    // Exactly one tender is given. Cash of 10 brings up the message about 3.50 in change; the
    // exact card amount brings up none.
    settleSale(shop, card.isEmpty() ? QStringLiteral("10") : QString(), card);

    // Shows the program's own messages on failure, which say more than an unexpected exit status.
    QVERIFY2(shop.exit.statuses.isEmpty(), qPrintable(shop.dialogs.messageTexts().join(u'\n')));
    QCOMPARE(shop.dialogs.messageTexts(),
             card.isEmpty() ? QStringList{QStringLiteral("请找零3.50元!")} : QStringList());
    // The fake reads at its own pace, so its bytes are complete only once it has finished.
    QTRY_VERIFY_WITH_TIMEOUT(fake->finished(), 30000);
    const EscPosPrintout printout = readEscPos(fake->received(), utf8);
    // A command that the reader does not know would land here, so the checks below rest on a fully
    // understood stream.
    QCOMPARE(printout.unknown, QStringList());
    QTEST(printout.lines, "lines");
    QTEST(printout.enteredChineseMode, "chineseMode");
    QTEST(printout.cuts, "cuts");
    QTEST(printout.drawerKicks, "drawerKicks");
    QTEST(printout.image.width(), "imageWidth");
    QTEST(inkedRowIndexes(printout, rowCount), "textRows");
    // A FIFO carries bytes one way only, so the printer behind it cannot be asked for its status.
    QCOMPARE(printout.statusRequests, 0);
    QCOMPARE(printout.barcodes, QStringList());
}

void EscPosTest::everyTransportDeliversTheReceipt_data() {
    QTest::addColumn<QString>("transport");
    QTest::addColumn<bool>("answers");
    // A printer that answers is asked four times around the receipt, a silent one only twice. The
    // FIFO and the queue are not asked at all.
    QTest::addColumn<int>("statusRequests");
    QTest::newRow("a FIFO with a reader as the device, never asked") << QStringLiteral("fifo") << false << 0;
    QTest::newRow("a pseudo-terminal as the device, asked before and after the receipt")
        << QStringLiteral("serial") << true << 4;
    QTest::newRow("a pseudo-terminal that never answers, judged by its writes")
        << QStringLiteral("serial") << false << 2;
    QTest::newRow("a network printer, asked before and after the receipt") << QStringLiteral("network") << true << 4;
    QTest::newRow("a network printer that never answers, judged by its writes and its orderly close")
        << QStringLiteral("network") << false << 2;
    QTest::newRow("a network printer named by its host name") << QStringLiteral("named") << true << 4;
    QTest::newRow("a raw CUPS queue passing the bytes to a network printer") << QStringLiteral("cups") << true << 0;
}

void EscPosTest::everyTransportDeliversTheReceipt() {
    QFETCH(QString, transport);
    QFETCH(bool, answers);
    TestShop shop;
    FakePrinter::Script script;
    // One flag from the row sets the answers both before and after the receipt; mixed cases belong
    // to the failure tests.
    script.answersBefore = script.answersAfter = answers;
    std::unique_ptr<FakePrinter> fake;
    std::unique_ptr<RawQueue> queue;
    // The named and cups transports also end in the network fake; only the way to it differs.
    if (transport == QStringLiteral("fifo"))
        fake = fakeFifoPrinter(shop.folder(), script);
    else if (transport == QStringLiteral("serial"))
        fake = fakeSerialPrinter(script);
    else
        fake = fakeNetworkPrinter(script);
    QString printer = fake->address();
    // Swapping the address for localhost makes the program resolve a host name first.
    if (transport == QStringLiteral("named"))
        printer.replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    if (transport == QStringLiteral("cups")) {
        if (const QString why = addRawQueue(queue, printer); !why.isEmpty())
            QSKIP(qPrintable(why));
        // The program is given the queue's name, while the queue itself passes the bytes on to the
        // fake.
        printer = QStringLiteral("cups:") + queue->name();
    }
    writeFile(shop.iniPath(), config({{QStringLiteral("打印机"), printer}}));

    settleSale(shop, QStringLiteral("10"), QString());

    QCOMPARE(shop.dialogs.messageTexts(), QStringList({QStringLiteral("请找零3.50元!")}));
    // Behind a queue the job is delivered by the scheduler after the sale has already been
    // settled, so the wait is for the fake.
    QTRY_VERIFY_WITH_TIMEOUT(fake->finished(), 30000);
    const EscPosPrintout printout = readEscPos(fake->received());
    QCOMPARE(printout.lines, expectedReceipt(64));
    QCOMPARE(printout.cuts, 1);
    // CUPS asks nothing of its own.
    QTEST(printout.statusRequests, "statusRequests");
    // Takings are booked only for a receipt that went out; this is the counterpart of the empty
    // table in the failure test.
    QCOMPARE(shop.value(QStringLiteral("SELECT 销售额 FROM 业绩")).toDouble(), 6.5);
}

void EscPosTest::printerFailureLeavesTheSalePending_data() {
    QTest::addColumn<QString>("transport");
    QTest::addColumn<FakePrinter::Script>("script");
    QTest::addColumn<int>("articles");
    // The %1 stands for the printer as the message names it and is filled in by the test.
    QTest::addColumn<QString>("reason");
    // False where the failure comes before the receipt is sent; the fake must then hold no printed
    // line.
    QTest::addColumn<bool>("receiptSent");
    // Above 0 the printer closes that many bytes before the receipt's end. The test works out the
    // count from receiptSize() and overwrites the 0 given in the row.
    QTest::addColumn<int>("allButLast");
    const FakePrinter::Script ready;
    FakePrinter::Script silent;
    silent.answersBefore = silent.answersAfter = false;
    // Takes the script by value, so the scripts it is given stay as they are for later rows.
    const auto readsOnly = [](FakePrinter::Script script, qsizetype bytes, bool closes) {
        script.readsOnly = bytes;
        script.closesAfterReading = closes;
        return script;
    };
    FakePrinter::Script paperOut;
    paperOut.paperOut = true;
    FakePrinter::Script mute = ready;
    mute.answersAfter = false;
    QTest::newRow("a device file that does not exist")
        << QStringLiteral("missing") << ready << 0 << QStringLiteral("找不到打印机设备 %1 (No such file or directory)")
        << false << 0;
    // Opening a FIFO for writing without blocking fails with this reason while no process has it
    // open for reading.
    QTest::newRow("a FIFO without a reader")
        << QStringLiteral("fifo without reader") << ready << 0
        << QStringLiteral("无法打开打印机设备 %1 (No such device or address)") << false << 0;
    // Forty more articles in raster mode make the job too large for the FIFO's buffer, so the
    // write itself gets stuck.
    QTest::newRow("a FIFO whose reader never reads, a raster receipt of 40 articles")
        << QStringLiteral("fifo") << readsOnly(ready, 0, false) << 40 << QStringLiteral("无法写入打印机设备 %1 (超时)")
        << true << 0;
    // Here every byte is accepted by the buffer, yet nobody takes them out. The sale must still
    // fail, so a completed write to a FIFO is not enough.
    QTest::newRow("a FIFO whose reader never reads, a receipt its buffer holds")
        << QStringLiteral("fifo") << readsOnly(ready, 0, false) << 0 << QStringLiteral("无法写入打印机设备 %1 (超时)")
        << true << 0;
    QTest::newRow("a pseudo-terminal whose far end stops reading, a raster receipt of 40 articles")
        << QStringLiteral("serial") << readsOnly(silent, 0, false) << 40
        << QStringLiteral("无法写入打印机设备 %1 (超时)") << true << 0;
    // A printer that has answered once is expected to answer again, so silence after the receipt
    // counts as a failure. One that was silent from the start is judged by other signs.
    QTest::newRow("a serial printer that answered before the receipt but not after it")
        << QStringLiteral("serial") << mute << 0 << QStringLiteral("打印机没有确认收到小票 %1") << true << 0;
    QTest::newRow("a serial printer out of paper")
        << QStringLiteral("serial") << paperOut << 0 << QStringLiteral("打印机缺纸 %1") << false << 0;
    QTest::newRow("a network printer where nothing listens")
        << QStringLiteral("refused") << ready << 0 << QStringLiteral("无法连接打印机 %1 (Connection refused)") << false
        << 0;
    QTest::newRow("a network printer that closes the connection at once")
        << QStringLiteral("closes") << ready << 0 << QStringLiteral("打印机断开了连接 %1") << false << 0;
    QTest::newRow("a network printer out of paper")
        << QStringLiteral("network") << paperOut << 0 << QStringLiteral("打印机缺纸 %1") << false << 0;
    QTest::newRow("a network printer that closes after 0 bytes of the receipt")
        << QStringLiteral("network") << readsOnly(ready, 0, true) << 0 << QStringLiteral("打印机断开了连接 %1") << true
        << 0;
    QTest::newRow("a network printer that closes after 64 bytes of the receipt")
        << QStringLiteral("network") << readsOnly(ready, 64, true) << 0 << QStringLiteral("打印机断开了连接 %1") << true
        << 0;
    // Nearly the whole receipt arrives here, which shows that even a cut at the very end keeps the
    // sale from being booked.
    QTest::newRow("a network printer that closes before the receipt's last 7 bytes")
        << QStringLiteral("network") << readsOnly(ready, 0, true) << 0 << QStringLiteral("打印机断开了连接 %1") << true
        << 7;
    // The connection stays open and the network buffers take the rest, so the writes succeed. What
    // gives the failure away is the missing answer after the receipt.
    QTest::newRow("a network printer that stops reading after 64 bytes")
        << QStringLiteral("network") << readsOnly(ready, 64, false) << 0 << QStringLiteral("打印机没有确认收到小票 %1")
        << true << 0;
    QTest::newRow("a network printer that answered before the receipt but not after it")
        << QStringLiteral("network") << mute << 0 << QStringLiteral("打印机没有确认收到小票 %1") << true << 0;
    QTest::newRow("a network printer that never answers and closes after 64 bytes")
        << QStringLiteral("network") << readsOnly(silent, 64, true) << 0 << QStringLiteral("打印机断开了连接 %1")
        << true << 0;
    // Neither an answer nor a close ever comes, so nothing shows that the receipt was taken, even
    // though its bytes fit into the buffers.
    QTest::newRow("a network printer that accepts the connection and never reads")
        << QStringLiteral("network") << readsOnly(silent, 0, false) << 0 << QStringLiteral("打印机没有确认收到小票 %1")
        << true << 0;
    QTest::newRow("a raw CUPS queue that rejects jobs")
        << QStringLiteral("rejecting queue") << ready << 0 << QStringLiteral("打印机不接受打印任务 %1") << false << 0;
}

// No takings, the sale dropped with the printer's message, the pending sale kept, whatever
// of the receipt went out.
void EscPosTest::printerFailureLeavesTheSalePending() {
    QFETCH(QString, transport);
    QFETCH(FakePrinter::Script, script);
    QFETCH(int, articles);
    QFETCH(QString, reason);
    QFETCH(bool, receiptSent);
    QFETCH(int, allButLast);
    // With 7 bytes to be held back the printer reads receiptSize() - 7 bytes and then closes. The
    // count covers the receipt alone, without status requests.
    if (allButLast > 0)
        script.readsOnly = receiptSize() - allButLast;
    TestShop shop;
    std::unique_ptr<FakePrinter> fake;
    std::unique_ptr<RawQueue> queue;
    QString printer;
    Settings settings;
    if (transport == QStringLiteral("missing")) {
        // The folder is missing as well, so the path cannot exist.
        printer = shop.folder() + QStringLiteral("/no such folder/lp0");
    } else if (transport == QStringLiteral("fifo without reader")) {
        printer = shop.folder() + QStringLiteral("/fifo");
        // Created but opened by nobody, so the program meets a FIFO that has no reader.
        QCOMPARE(::mkfifo(QFile::encodeName(printer).constData(), 0600), 0);
    } else if (transport == QStringLiteral("refused")) {
        printer = QStringLiteral("tcp://127.0.0.1:%1").arg(closedPort());
    } else if (transport == QStringLiteral("closes")) {
        fake = fakeNetworkPrinter(FakePrinter::Behaviour::ClosesAtOnce);
    } else if (transport == QStringLiteral("fifo")) {
        fake = fakeFifoPrinter(shop.folder(), script);
    } else if (transport == QStringLiteral("serial")) {
        fake = fakeSerialPrinter(script);
    } else {
        fake = fakeNetworkPrinter(script);
    }
    // There is no fake for the missing device, the FIFO without a reader and the refused port;
    // these have set their address themselves.
    if (fake)
        printer = fake->address();
    if (transport == QStringLiteral("rejecting queue")) {
        if (const QString why = addRawQueue(queue, printer); !why.isEmpty())
            QSKIP(qPrintable(why));
        // The queue is added as usual and then told to refuse jobs, so it exists and the failure
        // comes from handing the job over.
        QCOMPARE(runCommand(QStringLiteral("cupsreject"), {queue->name()}).status, 0);
        printer = QStringLiteral("cups:") + queue->name();
    }
    // Extra articles go together with raster mode, as it is the size of the bitmap that overfills
    // the buffers.
    if (articles > 0)
        settings.append({QStringLiteral("打印机编码"), QStringLiteral("位图")});
    writeFile(shop.iniPath(), config(Settings{{QStringLiteral("打印机"), printer}} + settings));

    // 100 covers the largest sale, 6.50 + 40 = 46.50, so the tender cannot be the reason for a
    // refusal.
    settleSale(shop, QStringLiteral("100"), QString(), articles);

    // A queue is named as CUPS knows it.
    const QString expected = QStringLiteral("打印失败: ") + reason.arg(queue ? queue->name() : printer);
    QCOMPARE(shop.dialogs.messageTexts(), QStringList({expected}));
    QCOMPARE(shop.exit.statuses, QList<int>({1}));
    // Article 7 was scanned twice but makes one pending line, so the basic sale has 2 lines and
    // each extra article adds one.
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 临时")).toInt(), 2 + articles);
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 业绩")).toInt(), 0);
    // The sale's record is kept, marked as void and carrying the same message that was shown.
    QCOMPARE(shop.rows(QStringLiteral("SELECT 状态, 说明 FROM 销售单")),
             QList<QVariantList>({{QStringLiteral("已作废"), expected}}));
    // A printer that failed before the receipt was asked for its status at most.
    if (fake && !receiptSent)
        QVERIFY(readEscPos(fake->received()).lines.isEmpty());
}

void EscPosTest::unknownSettingStopsStartUp_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // The choices as the message lists them, in that order; a new choice in the program has to be
    // added here too.
    QTest::addColumn<QString>("allowed");
    QTest::newRow("a printer that is no path, address or queue")
        << QStringLiteral("打印机") << QStringLiteral("lp0")
        << QStringLiteral("空, /dev/..., tcp://主机:端口, cups:队列");
    QTest::newRow("a network printer without a port") << QStringLiteral("打印机") << QStringLiteral("tcp://10.0.0.9")
                                                      << QStringLiteral("空, /dev/..., tcp://主机:端口, cups:队列");
    QTest::newRow("an encoding the printer line does not know")
        << QStringLiteral("打印机编码") << QStringLiteral("BIG5")
        << QStringLiteral("GB18030, GB18030-无FS, UTF-8, 位图");
    QTest::newRow("a paper width other than 58 and 80")
        << QStringLiteral("纸宽") << QStringLiteral("76") << QStringLiteral("80, 58");
    QTest::newRow("a cutter setting other than 0 and 1")
        << QStringLiteral("切纸") << QStringLiteral("是") << QStringLiteral("1, 0");
    QTest::newRow("a drawer setting other than 0 and 1")
        << QStringLiteral("钱箱") << QStringLiteral("2") << QStringLiteral("1, 0");
}

void EscPosTest::unknownSettingStopsStartUp() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, allowed);
    TestShop shop;
    writeFile(shop.iniPath(), config({{key, value}}));
    // Uses the shop's own platform: the settings are checked at start-up, before anything would be
    // printed.
    Program program(shop.platform, shop.folder());

    QVERIFY(!program.start());

    QCOMPARE(shop.dialogs.messageTexts(), QStringList({QStringLiteral("Config.ini 设置有误: ") + key + u'=' + value +
                                                       QStringLiteral(" (可用: ") + allowed + u')'}));
    QCOMPARE(shop.exit.statuses, QList<int>({1}));
    // The refusal has to come before the terminal window is shown, so that nobody starts selling
    // without a usable printer.
    QVERIFY(!program.main().isVisible());
}

void EscPosTest::regularFileIsRefusedAsPrinter_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("Config.ini itself") << QStringLiteral("Config.ini");
    QTest::newRow("the shop database") << QStringLiteral("数据库.mdb");
    QTest::newRow("any other file") << QStringLiteral("receipt.bin");
}

// A regular file would take the receipts' bytes at its end: it is no printer, and is left
// as it was.
void EscPosTest::regularFileIsRefusedAsPrinter() {
    QFETCH(QString, file);
    TestShop shop;
    const QString path = shop.folder() + u'/' + file;
    // The path must be an existing regular file for the test to mean anything. Files the shop
    // already has are used as they are; only a missing one is created.
    if (!QFile::exists(path))
        writeFile(path, QByteArray("kept"));
    // When Config.ini is itself the printer it holds its own path, so the expected content is
    // written to that very file.
    if (file != QStringLiteral("Config.ini"))
        writeFile(shop.iniPath(), config({{QStringLiteral("打印机"), path}}));
    else
        writeFile(path, config({{QStringLiteral("打印机"), path}}));
    // Taken after the settings are written and before start-up, so that any byte the program adds
    // shows.
    const QByteArray before = fileBytes(path);
    Program program(shop.platform, shop.folder());

    QVERIFY(!program.start());

    QCOMPARE(shop.dialogs.messageTexts(), QStringList({QStringLiteral("Config.ini 设置有误: 打印机=") + path +
                                                       QStringLiteral(" (不是打印机设备)")}));
    QCOMPARE(shop.exit.statuses, QList<int>({1}));
    QCOMPARE(fileBytes(path), before);
    // Nor does the printer itself write to one, should it become a file after start-up.
    const PrintedDocument document{QString(), QString(), {{{1, QStringLiteral("欢迎光临")}}}, false, QString()};
    // Calls the transport directly, without the start-up check, to show that it refuses a regular
    // file on its own.
    QVERIFY_THROWS_EXCEPTION(Failure, sendToDevice(path, escPosJob(document, PrinterSettings()), path));
    QCOMPARE(fileBytes(path), before);
}

// The printer keys are read, never seeded: Config.ini stays as the shop wrote it, with or
// without them, through start-up and a settled sale.
void EscPosTest::printerKeysAreNeverWrittenBack() {
    TestShop shop;
    const std::unique_ptr<FakePrinter> fake = fakeFifoPrinter(shop.folder());
    // Kept as bytes rather than as keys, so a change of order, line ends or encoding would show
    // too.
    const QByteArray settings = config({{QStringLiteral("打印机"), fake->address()}});
    writeFile(shop.iniPath(), settings);

    settleSale(shop, QStringLiteral("10"), QString());

    QCOMPARE(shop.dialogs.messageTexts(), QStringList({QStringLiteral("请找零3.50元!")}));
    QCOMPARE(fileBytes(shop.iniPath()), settings);
    // A second shop without printer keys goes through start-up alone, the point where missing keys
    // would be filled in.
    TestShop bare;
    const QByteArray withoutPrinter = config({});
    writeFile(bare.iniPath(), withoutPrinter);
    Program program(bare.platform, bare.folder());
    QVERIFY(program.start());
    QCOMPARE(fileBytes(bare.iniPath()), withoutPrinter);
}

void EscPosTest::theReceiptsNumberReachesThePrinterWithItsBarcode_data() {
    QTest::addColumn<Settings>("settings");
    // The width of the barcode's narrowest bar when the printer draws it; 0 marks the rows in
    // which it is part of the bitmap.
    QTest::addColumn<int>("moduleDots");
    QTest::newRow("in text mode on 80 mm the printer draws it, three dots to a module") << Settings{} << 3;
    QTest::newRow("in text mode on 58 mm too") << Settings{{QStringLiteral("纸宽"), QStringLiteral("58")}} << 3;
    QTest::newRow("in UTF-8") << Settings{{QStringLiteral("打印机编码"), QStringLiteral("UTF-8")}} << 3;
    QTest::newRow("as a bitmap on 80 mm it is drawn into the page")
        << Settings{{QStringLiteral("打印机编码"), QStringLiteral("位图")}} << 0;
    QTest::newRow("as a bitmap on 58 mm too") << Settings{{QStringLiteral("打印机编码"), QStringLiteral("位图")},
                                                          {QStringLiteral("纸宽"), QStringLiteral("58")}}
                                              << 0;
}

// With the shop extensions on the receipt says its sale's number under the time and ends with
// it as a barcode: read back from the commands in text mode, decoded from the bitmap in raster
// mode as a scanner would.
void EscPosTest::theReceiptsNumberReachesThePrinterWithItsBarcode() {
    QFETCH(Settings, settings);
    QFETCH(int, moduleDots);
    const bool raster = moduleDots == 0;
    // Only the bitmap has to be decoded as a scanner would; the text rows read the barcode from
    // its command and run without the tool.
    if (raster && zbarMissing())
        QSKIP("zbarimg (zbar-tools) is not installed");
    TestShop shop;
    const std::unique_ptr<FakePrinter> fake = fakeFifoPrinter(shop.folder());
    // The extension key is what adds the number and the barcode. With the plain settings used
    // elsewhere the receipt has neither.
    writeFile(shop.iniPath(), config(Settings{{QStringLiteral("打印机"), fake->address()},
                                              {QStringLiteral("扩展功能"), QStringLiteral("1")}} +
                                     settings));
    const bool utf8 = settings.contains({QStringLiteral("打印机编码"), QStringLiteral("UTF-8")});

    settleSale(shop, QStringLiteral("10"), QString());

    QVERIFY2(shop.exit.statuses.isEmpty(), qPrintable(shop.dialogs.messageTexts().join(u'\n')));
    QTRY_VERIFY_WITH_TIMEOUT(fake->finished(), 30000);
    const EscPosPrintout printout = readEscPos(fake->received(), utf8);
    QCOMPARE(printout.unknown, QStringList());
    QCOMPARE(printout.cuts, 1);
    if (raster) {
        // In raster mode no barcode command may be sent in addition, or the code would be printed
        // twice.
        QCOMPARE(printout.barcodes, QStringList());
        // The decoder puts the kind of barcode before its content. XS1 is the prefix XS followed
        // by the sale's number.
        QCOMPARE(barcodesInImage(printout.image), QStringList{QStringLiteral("CODE-128:XS1")});
        return;
    }
    QStringList lines = expectedReceipt(settings.contains({QStringLiteral("纸宽"), QStringLiteral("58")}) ? 42 : 64);
    // Index 3 is right after the date and time rows and before the first ruler. The number is 1
    // because this is the new shop's first sale.
    lines.insert(3, QStringLiteral("单号: 1"));
    QCOMPARE(printout.lines, lines);
    QCOMPARE(printout.barcodes, QStringList{QStringLiteral("XS1")});
    // The same width on both papers: the barcode is not narrowed for 58 mm.
    QCOMPARE(printout.barcodeModuleDots, moduleDots);
    QCOMPARE(printout.barcodeHeight, 80);
    QVERIFY(printout.barcodeCentred);
}

QTEST_MAIN(EscPosTest)
#include "tst_escpos.moc"
