#include "app/program.h"
#include "sales/salestool.h"
#include "support/counterdriving.h"
#include "support/escposreader.h"
#include "support/fakeprinters.h"
#include "support/testshop.h"
#include "support/textfiles.h"
#include "support/windowcontrols.h"
#include "terminal/recordedreturn.h"
#include "terminal/recordedsettlement.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <QTextStream>

namespace {

// A till's run up to the moment a round kills it: a start-up and a few sales, seconds alone; on a
// machine busy with other builds and test runs it has taken more than half a minute.
constexpr int tillRunMs = 120000;

QString till() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/settlingloop");
}

QSet<QString> spooledJobs(const QString& spool) {
    QFile file(spool);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList names = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    return QSet<QString>(names.begin(), names.end());
}

// Starts the till again on the shop, as the cashier would after the kill, and checks the
// books: the file sound, no sale or return left being printed or half-written, no line
// returned beyond what was sold, the receipts and refund receipts that reached the printer
// exactly the settled sales and returns, and the takings the sales less the refunds, each once.
// Returns the number of settled sales, each of unitsPerSale units of 1.00; settledReturns, when
// given, gets the number of settled returns, each of one sale returned whole.
int restartAndCheckTheBooks(TestShop& shop, int round, int unitsPerSale = 1, int* settledReturns = nullptr) {
    const QString spool = shop.folder() + QStringLiteral("/spool");
    RecordingPlatform seams;
    seams.printer.spoolPath = spool;
    {
        Program program(seams.platform, shop.folder());
        if (!program.start())
            qFatal("round %d: the till did not start again: %s", round,
                   qPrintable(seams.dialogs.messageTexts().join(u'\n')));
    }
    const auto fail = [round](const QString& what) {
        QTest::qFail(qPrintable(QStringLiteral("round %1: ").arg(round) + what), __FILE__, __LINE__);
        return -1;
    };
    if (shop.value(QStringLiteral("PRAGMA integrity_check")).toString() != QStringLiteral("ok"))
        return fail(QStringLiteral("the file is damaged"));
    if (shop.value(QStringLiteral("SELECT count(*) FROM 销售单 WHERE 状态 NOT IN ('已结算', '已作废')")).toInt() != 0)
        return fail(QStringLiteral("a sale is still being printed"));
    if (shop.value(QStringLiteral("SELECT count(*) FROM 销售单 s WHERE (SELECT count(*) FROM 销售明细 d "
                                  "WHERE d.单号 = s.单号) != 1"))
            .toInt() != 0)
        return fail(QStringLiteral("a sale has lost its line"));
    if (shop.value(QStringLiteral("SELECT count(*) = coalesce(max(单号), 0) FROM 销售单")).toInt() != 1)
        return fail(QStringLiteral("the sale numbers have a gap"));
    if (shop.value(QStringLiteral("SELECT count(*) FROM 退货单 WHERE 状态 NOT IN ('已结算', '已作废')")).toInt() != 0)
        return fail(QStringLiteral("a return is still being printed"));
    if (shop.value(QStringLiteral("SELECT count(*) FROM 退货单 r WHERE (SELECT count(*) FROM 退货明细 d "
                                  "WHERE d.退货号 = r.退货号) != 1"))
            .toInt() != 0)
        return fail(QStringLiteral("a return has lost its line"));
    if (shop.value(QStringLiteral("SELECT count(*) = coalesce(max(退货号), 0) FROM 退货单")).toInt() != 1)
        return fail(QStringLiteral("the return numbers have a gap"));
    if (shop.value(QStringLiteral("SELECT count(*) FROM 销售明细 s WHERE s.数量 < (SELECT coalesce(sum(d.数量), 0) "
                                  "FROM 退货明细 d JOIN 退货单 r ON r.退货号 = d.退货号 WHERE r.原单号 = s.单号 "
                                  "AND d.原行号 = s.行号 AND r.状态 = '已结算')"))
            .toInt() != 0)
        return fail(QStringLiteral("a line was returned beyond what was sold"));
    QSet<QString> settled;
    for (const QVariantList& row : shop.rows(QStringLiteral("SELECT 单号, 时间 FROM 销售单 WHERE 状态 = '已结算'"))) {
        SaleRecord sale;
        sale.number = row.at(0).toInt();
        sale.time = QDateTime::fromString(row.at(1).toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        settled.insert(receiptJobName(sale));
    }
    const qsizetype settledSales = settled.size();
    for (const QVariantList& row : shop.rows(QStringLiteral("SELECT 退货号, 时间 FROM 退货单 WHERE 状态 = '已结算'"))) {
        ReturnRecord record;
        record.number = row.at(0).toInt();
        record.time = QDateTime::fromString(row.at(1).toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        settled.insert(refundJobName(record));
    }
    const qsizetype returns = settled.size() - settledSales;
    if (settled != spooledJobs(spool))
        return fail(QStringLiteral("settled sales and returns %1, receipts %2")
                        .arg(settled.size())
                        .arg(spooledJobs(spool).size()));
    const double takings = shop.value(QStringLiteral("SELECT 销售额 FROM 业绩 WHERE 日期 = '20260105'")).toDouble();
    const double journal =
        shop.value(QStringLiteral("SELECT coalesce(sum(合计), 0) FROM 销售单 WHERE 状态 = '已结算'")).toDouble();
    const double refunds =
        shop.value(QStringLiteral("SELECT coalesce(sum(合计), 0) FROM 退货单 WHERE 状态 = '已结算'")).toDouble();
    if (takings != journal - refunds || journal != unitsPerSale * settledSales || refunds != unitsPerSale * returns)
        return fail(QStringLiteral("takings %1, journal %2, refunds %3, settled sales %4, returns %5")
                        .arg(takings)
                        .arg(journal)
                        .arg(refunds)
                        .arg(settledSales)
                        .arg(returns));
    // Every finished sale and return in the journal's chain once, each following the one before it.
    QString verified;
    QTextStream out(&verified);
    RecordingPrinter printer;
    SalesTool tool{shop.folder(), printer, shop.clock, out, out};
    if (tool.run({QStringLiteral("verify")}) != 0)
        return fail(QStringLiteral("the chain: ") + verified);
    if (settledReturns)
        *settledReturns = int(returns);
    return int(settledSales);
}

} // namespace

class DurabilityTest : public QObject {
    Q_OBJECT
private slots:
    void killedAtAnyMomentLosesNoSettledTakings();
    void killedRightAfterTheReceiptReachedThePrinter();
    void killedRightAfterTheLastByteReachedANetworkPrinter_data();
    void killedRightAfterTheLastByteReachedANetworkPrinter();
    void killedInTheMiddleOfASaleWithTheExtensionsKeepsTheSaleHeld();
    void killedAtAnyMomentOfReturnsLosesNoRefund();
    void killedRightAfterTheRefundReceiptReachedThePrinter();
    void killedWhilePrintingWithThePrintSystemAwayHoldsTheSaleUntilItIsDecided_data();
    void killedWhilePrintingWithThePrintSystemAwayHoldsTheSaleUntilItIsDecided();
};

// Each round starts a till that settles sales of 1.00 in a loop and kills it (SIGKILL) after
// a varying number of settlements, while it is somewhere inside the next sale. Every
// settlement it reported must be in the day's takings, and the file must stay sound.
void DurabilityTest::killedAtAnyMomentLosesNoSettledTakings() {
    TestShop shop;
    shop.addArticle(1, QStringLiteral("糖"), 1);
    int reported = 0;
    for (int round = 1; round <= 12; ++round) {
        QProcess child;
        child.start(till(), {shop.folder()});
        QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
        const int wanted = 1 + round % 4;
        QByteArray output;
        const bool enough = QTest::qWaitFor(
            [&] {
                output += child.readAllStandardOutput();
                return output.count("settled\n") >= wanted || child.state() == QProcess::NotRunning;
            },
            tillRunMs);
        child.kill();
        QVERIFY(child.waitForFinished(10000));
        output += child.readAllStandardOutput();
        QVERIFY2(enough && output.count("settled\n") >= wanted,
                 qPrintable(QString::fromLocal8Bit(output + child.readAllStandardError())));
        reported += int(output.count("settled\n"));

        const int settled = restartAndCheckTheBooks(shop, round);
        QVERIFY(settled >= 0);
        QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 业绩")).toInt(), 1);
        // At most one settlement per kill can be on disk without having been reported.
        QVERIFY2(settled >= reported && settled <= reported + round,
                 qPrintable(QStringLiteral("round %1: settled %2, reported %3").arg(round).arg(settled).arg(reported)));
    }
}

// The till kills itself right after the n-th receipt of its run has reached the printer and
// before its takings are committed: at the next start that sale must be in the takings.
void DurabilityTest::killedRightAfterTheReceiptReachedThePrinter() {
    TestShop shop;
    shop.addArticle(1, QStringLiteral("糖"), 1);
    int settledBefore = 0;
    for (int round = 1; round <= 6; ++round) {
        QProcess child;
        const int job = 1 + round % 3;
        child.start(till(), {shop.folder(), QString::number(job)});
        QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
        QVERIFY(child.waitForFinished(tillRunMs));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(child.readAllStandardOutput().count("settled\n"), job - 1);
        QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 销售单 WHERE 状态 = '打印中'")).toInt(), 1);

        const int settled = restartAndCheckTheBooks(shop, round);
        QCOMPARE(settled, settledBefore + job);
        settledBefore = settled;
    }
}

void DurabilityTest::killedRightAfterTheLastByteReachedANetworkPrinter_data() {
    QTest::addColumn<bool>("printed");
    QTest::newRow("the cashier saw the receipt: the sale is settled into its day") << true;
    QTest::newRow("the cashier saw none: the sale is dropped") << false;
}

// A network printer keeps no job to ask about. The till is killed once the printer has read
// the whole receipt and the status request after it, which it leaves unanswered: the next
// start asks the cashier, and the answer decides.
void DurabilityTest::killedRightAfterTheLastByteReachedANetworkPrinter() {
    QFETCH(bool, printed);
    TestShop shop;
    if (shop.onServer())
        QSKIP("the till's shop is a file here");
    shop.addArticle(1, QStringLiteral("糖"), 1);
    FakePrinter::Script holdsItsAnswer;
    holdsItsAnswer.answersAfter = false;
    const std::unique_ptr<FakePrinter> printer = fakeNetworkPrinter(holdsItsAnswer);
    writeFile(shop.iniPath(),
              gbk(QStringLiteral("[系统设置]\r\n打印机=") + printer->address() + QStringLiteral("\r\n")));
    QProcess child;
    child.start(till(), {shop.folder(), QStringLiteral("--shop-printer")});
    QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
    const bool lastByteRead = QTest::qWaitFor(
        [&] { return printer->requestsAfter() > 0 || child.state() == QProcess::NotRunning; }, tillRunMs);
    child.kill();
    QVERIFY(child.waitForFinished(10000));
    QVERIFY2(lastByteRead && printer->requestsAfter() > 0, child.readAllStandardError().constData());
    QCOMPARE(child.readAllStandardOutput(), QByteArray());
    QTRY_VERIFY(printer->finished());
    QVERIFY(readEscPos(printer->received()).lines.contains(QStringLiteral("合计: 1.00元")));
    QCOMPARE(shop.rows(QStringLiteral("SELECT 状态, 打印作业 FROM 销售单")),
             QList<QVariantList>({{QStringLiteral("打印中"), QStringLiteral("printer:") + printer->address()}}));

    RecordingPlatform seams;
    seams.dialogs.yesNoAnswers = {printed};
    {
        Program program(seams.platform, shop.folder());
        QVERIFY(program.start());
    }
    QCOMPARE(seams.dialogs.shown.size(), 1);
    QVERIFY2(seams.dialogs.shown.first().text.startsWith(QStringLiteral(
                 "上次程序中断时, 这笔销售的小票正在打印:\n单号: 1\n时间: 2026年01月05日 09:05:03\n合计: 1.00元\n")),
             qPrintable(seams.dialogs.shown.first().text));
    QVERIFY(seams.dialogs.shown.first().text.endsWith(QStringLiteral("小票打印出来了吗?")));
    QCOMPARE(shop.value(QStringLiteral("SELECT 状态 FROM 销售单")).toString(),
             printed ? QStringLiteral("已结算") : QStringLiteral("已作废"));
    QCOMPARE(shop.rows(QStringLiteral("SELECT 日期, 销售额 FROM 业绩")),
             printed ? QList<QVariantList>({{QStringLiteral("20260105"), 1.0}}) : QList<QVariantList>());
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 临时")).toInt(), 0);
}

// With the shop extensions on, each round kills a till somewhere among the three scans of a
// sale or its settlement. At the next start every unit scanned is in a settled sale or, when
// its sale was not paid, in a held sale marked 中断 that comes to what its lines do: none is
// lost and none is counted twice.
void DurabilityTest::killedInTheMiddleOfASaleWithTheExtensionsKeepsTheSaleHeld() {
    TestShop shop;
    shop.addArticle(1, QStringLiteral("糖"), 1);
    shop.addConfigLine(QStringLiteral("扩展功能=1"));
    constexpr int scansPerSale = 3;
    int reported = 0;
    for (int round = 1; round <= 10; ++round) {
        QProcess child;
        child.start(till(), {shop.folder(), QStringLiteral("--scans"), QString::number(scansPerSale)});
        QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
        // Rounds end after the first, second or third scan of a sale, or in its settlement.
        const int wanted = 1 + round % 7;
        QByteArray output;
        const bool enough = QTest::qWaitFor(
            [&] {
                output += child.readAllStandardOutput();
                return output.count("scanned\n") >= wanted || child.state() == QProcess::NotRunning;
            },
            tillRunMs);
        child.kill();
        QVERIFY(child.waitForFinished(10000));
        output += child.readAllStandardOutput();
        QVERIFY2(enough && output.count("scanned\n") >= wanted,
                 qPrintable(QString::fromLocal8Bit(output + child.readAllStandardError())));
        reported += int(output.count("scanned\n"));

        QVERIFY(restartAndCheckTheBooks(shop, round, scansPerSale) >= 0);
        QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 临时")).toInt(), 0);
        const int sold = shop.value(QStringLiteral("SELECT coalesce(sum(d.数量), 0) FROM 销售明细 d "
                                                   "JOIN 销售单 s ON s.单号 = d.单号 WHERE s.状态 = '已结算'"))
                             .toInt();
        const int held = shop.value(QStringLiteral("SELECT coalesce(sum(数量), 0) FROM 挂单明细")).toInt();
        // At most one scan per kill can be on disk without having been reported.
        QVERIFY2(sold + held >= reported && sold + held <= reported + round,
                 qPrintable(QStringLiteral("round %1: sold %2, held %3, scans reported %4")
                                .arg(round)
                                .arg(sold)
                                .arg(held)
                                .arg(reported)));
        QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 挂单 WHERE 说明 IS NULL OR 说明 != '中断'")).toInt(),
                 0);
        QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 挂单 h WHERE 合计 != "
                                           "(SELECT sum(数量) FROM 挂单明细 d WHERE d.挂单号 = h.挂单号)"))
                     .toInt(),
                 0);
    }
    // Some rounds must have ended inside a sale, or nothing here was tried.
    QVERIFY(shop.value(QStringLiteral("SELECT count(*) FROM 挂单")).toInt() > 0);
}

// Each round starts a till that sells one unit of 1.00 and returns it whole, in a loop, and
// kills it after a varying number of returns, somewhere inside the next sale or return. Every
// refund it reported is off the takings, none twice, and no receipt printed is missing from
// the books.
void DurabilityTest::killedAtAnyMomentOfReturnsLosesNoRefund() {
    TestShop shop;
    shop.addArticle(1, QStringLiteral("糖"), 1);
    shop.addConfigLine(QStringLiteral("扩展功能=1"));
    int reported = 0;
    for (int round = 1; round <= 8; ++round) {
        QProcess child;
        child.start(till(), {shop.folder(), QStringLiteral("--returns")});
        QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
        const int wanted = 1 + round % 3;
        QByteArray output;
        const bool enough = QTest::qWaitFor(
            [&] {
                output += child.readAllStandardOutput();
                return output.count("returned\n") >= wanted || child.state() == QProcess::NotRunning;
            },
            tillRunMs);
        child.kill();
        QVERIFY(child.waitForFinished(10000));
        output += child.readAllStandardOutput();
        QVERIFY2(enough && output.count("returned\n") >= wanted,
                 qPrintable(QString::fromLocal8Bit(output + child.readAllStandardError())));
        reported += int(output.count("returned\n"));
        int returns = -1;
        QVERIFY(restartAndCheckTheBooks(shop, round, 1, &returns) >= 0);
        // At most one return per kill can be on disk without having been reported.
        QVERIFY2(returns >= reported && returns <= reported + round,
                 qPrintable(QStringLiteral("round %1: returns %2, reported %3").arg(round).arg(returns).arg(reported)));
    }
}

// The till kills itself right after its refund receipt has reached the printer, before the
// return is settled: the next start finds the receipt in the print system and settles the
// return into the takings of its day.
void DurabilityTest::killedRightAfterTheRefundReceiptReachedThePrinter() {
    TestShop shop;
    shop.addArticle(1, QStringLiteral("糖"), 1);
    shop.addConfigLine(QStringLiteral("扩展功能=1"));
    int returnsBefore = 0;
    for (int round = 1; round <= 3; ++round) {
        QProcess child;
        // Jobs alternate receipt, refund receipt: an even job is a refund receipt.
        const int job = 2 * round;
        child.start(till(), {shop.folder(), QStringLiteral("--returns"), QString::number(job)});
        QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
        QVERIFY(child.waitForFinished(tillRunMs));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(child.readAllStandardOutput().count("returned\n"), round - 1);
        QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 退货单 WHERE 状态 = '打印中'")).toInt(), 1);
        int returns = -1;
        QVERIFY(restartAndCheckTheBooks(shop, round, 1, &returns) >= 0);
        QCOMPARE(returns, returnsBefore + round);
        returnsBefore = returns;
        QCOMPARE(shop.value(QStringLiteral("SELECT 说明 FROM 退货单 ORDER BY 退货号 DESC LIMIT 1")).toString(),
                 QStringLiteral("程序中断后结算: 小票已送到打印机"));
    }
}

void DurabilityTest::killedWhilePrintingWithThePrintSystemAwayHoldsTheSaleUntilItIsDecided_data() {
    QTest::addColumn<int>("fate");
    QTest::newRow("the receipt is found to have reached the printer") << int(JobFate::Reached);
    QTest::newRow("the receipt is found lost") << int(JobFate::Lost);
}

// With the extensions on, the till kills itself right after its second receipt reached the
// printer. The next start cannot ask the print system, so that sale stays being printed and its
// line is held waiting on it, not to be rung up again; the cashier serves the next customer, who
// leaves. The start after that can ask: every unit scanned is then in a settled sale or in a held
// one, once, and the takings are the settled sales.
void DurabilityTest::killedWhilePrintingWithThePrintSystemAwayHoldsTheSaleUntilItIsDecided() {
    QFETCH(int, fate);
    TestShop shop;
    shop.addArticle(1, QStringLiteral("糖"), 1);
    shop.addConfigLine(QStringLiteral("扩展功能=1"));
    QProcess child;
    child.start(till(), {shop.folder(), QStringLiteral("2")});
    QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
    QVERIFY(child.waitForFinished(tillRunMs));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QCOMPARE(child.readAllStandardOutput().count("settled\n"), 1);

    {
        RecordingPlatform seams;
        seams.printer.fateAnswer = JobFate::Unknown;
        Program program(seams.platform, shop.folder());
        QVERIFY(program.start());
        QCOMPARE(shop.rows(QStringLiteral("SELECT 单号, 状态 FROM 销售单 ORDER BY 单号")),
                 QList<QVariantList>({{1, QStringLiteral("已结算")}, {2, QStringLiteral("打印中")}}));
        QCOMPARE(shop.rows(QStringLiteral("SELECT 挂单号, 单号 FROM 挂单待定")), QList<QVariantList>({{1, 2}}));
        QList<QStringList> shown;
        QString title;
        answerChooser(&shown, &title, {Qt::Key_Return});
        command(program.main(), "取单")->trigger();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().last(), QStringLiteral("中断 (销售单 2 打印中)"));
        QCOMPARE(seams.dialogs.messageTexts().size(), 1);
        QVERIFY2(seams.dialogs.messageTexts().first().startsWith(QStringLiteral("挂单 1 是销售单 2 的商品")),
                 qPrintable(seams.dialogs.messageTexts().first()));
        QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 临时")).toInt(), 0);
        const TerminalControls ui(program.main());
        for (int scan = 0; scan < 2; ++scan)
            enter(ui.Text1, QStringLiteral("1"));
        program.main().close();
    }

    RecordingPlatform seams;
    seams.printer.fateAnswer = JobFate(fate);
    Program program(seams.platform, shop.folder());
    QVERIFY(program.start());
    QCOMPARE(shop.value(QStringLiteral("SELECT 状态 FROM 销售单 WHERE 单号 = 2")).toString(),
             JobFate(fate) == JobFate::Reached ? QStringLiteral("已结算") : QStringLiteral("已作废"));
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 挂单待定")).toInt(), 0);
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 临时")).toInt(), 0);
    const int sold = shop.value(QStringLiteral("SELECT coalesce(sum(d.数量), 0) FROM 销售明细 d "
                                               "JOIN 销售单 s ON s.单号 = d.单号 WHERE s.状态 = '已结算'"))
                         .toInt();
    const int held = shop.value(QStringLiteral("SELECT coalesce(sum(数量), 0) FROM 挂单明细")).toInt();
    QCOMPARE(sold + held, 4);
    QCOMPARE(sold, JobFate(fate) == JobFate::Reached ? 2 : 1);
    QCOMPARE(shop.value(QStringLiteral("SELECT 销售额 FROM 业绩 WHERE 日期 = '20260105'")).toDouble(), double(sold));
    // Each held sale left is a customer's unpaid sale, and comes back as one.
    QList<QStringList> shown;
    QString title;
    answerChooser(&shown, &title, {Qt::Key_Return});
    command(program.main(), "取单")->trigger();
    QCOMPARE(seams.dialogs.messageTexts(), QStringList());
    QCOMPARE(shown.size(), JobFate(fate) == JobFate::Reached ? 1 : 2);
    QCOMPARE(shop.value(QStringLiteral("SELECT sum(数量) FROM 临时")).toInt(),
             JobFate(fate) == JobFate::Reached ? 2 : 1);
}

QTEST_MAIN(DurabilityTest)
#include "tst_durability.moc"
