// The till's receipt through a real print system: a CUPS queue whose device is a loopback
// port this test listens on, so that the job's bytes come back here and are read as PDF.
#include "app/program.h"
#include "printing/cupsjob.h"
#include "printing/qtprinter.h"
#include "support/command.h"
#include "support/cupsqueue.h"
#include "support/pdftext.h"
#include "support/smallfilesystem.h"
#include "support/testshop.h"
#include "support/windowcontrols.h"
#include "terminal/recordedsettlement.h"

#include <cups/cups.h>

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// Scans the articles and settles with the cash given, on the real printer seam.
void settle(TestShop& shop, QtLinePrinter& printer, const QStringList& scans, const QString& cash) {
    Platform platform{shop.dialogs, printer, shop.clock, shop.launcher, shop.exit};
    Program program(platform, shop.folder());
    QVERIFY(program.start());
    const TerminalControls ui(program.main());
    for (const QString& scan : scans) {
        ui.Text1->setText(scan);
        QTest::keyClick(ui.Text1, Qt::Key_Return);
    }
    ui.Text2->setText(cash);
    ui.Command1->click();
}

} // namespace

class PrintSystemTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void settledSaleComesOutOfThePrinter();
    void deliveryNamesTheJobItCanBeAskedAbout();
    void jobWithoutItsDocumentIsCancelledAndItsSaleDropped();
    void fullTemporaryFolderDoesNotStopTheReceipt();
    void queueThatCannotPrintIsReportedAndNothingIsSent_data();
    void queueThatCannotPrintIsReportedAndNothingIsSent();

private:
    // The receipt as the printer received it, read back as text lines.
    QStringList receivedReceipt(const QString& folder);

    QTcpServer m_device;
    std::unique_ptr<RawQueue> m_queue;
    QByteArray m_job;
    bool m_jobDone = false;
};

void PrintSystemTest::initTestCase() {
    if (pdftotextMissing())
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QString lpstat = QStandardPaths::findExecutable(QStringLiteral("lpstat"));
    const QString lpadmin = QStandardPaths::findExecutable(QStringLiteral("lpadmin"), {QStringLiteral("/usr/sbin")});
    if (lpstat.isEmpty() || lpadmin.isEmpty())
        QSKIP("the CUPS client tools (cups-client) are not installed");
    if (!cupsSchedulerRuns())
        QSKIP("no CUPS server is running here (scripts/test.sh starts one)");
    QVERIFY(m_device.listen(QHostAddress::LocalHost));
    connect(&m_device, &QTcpServer::newConnection, this, [this] {
        QTcpSocket* job = m_device.nextPendingConnection();
        connect(job, &QTcpSocket::readyRead, this, [this, job] { m_job += job->readAll(); });
        connect(job, &QTcpSocket::disconnected, this, [this, job] {
            m_job += job->readAll();
            m_jobDone = true;
            job->deleteLater();
        });
    });
    m_queue = std::make_unique<RawQueue>(QStringLiteral("corvane-test"),
                                         QStringLiteral("socket://127.0.0.1:%1").arg(m_device.serverPort()));
    if (!m_queue->added())
        QSKIP(qPrintable(QStringLiteral("cannot add a print queue (lpadmin needs root): ") + m_queue->failure()));
    // The queue is this process's default printer only, through the variable CUPS reads for
    // a user's default: the machine's own default is left alone.
    qputenv("PRINTER", m_queue->name().toLocal8Bit());
    qunsetenv("LPDEST");
}

void PrintSystemTest::cleanupTestCase() {
    m_queue.reset();
}

void PrintSystemTest::init() {
    m_job.clear();
    m_jobDone = false;
}

QStringList PrintSystemTest::receivedReceipt(const QString& folder) {
    if (!QTest::qWaitFor([this] { return m_jobDone; }, 60000))
        return {QStringLiteral("(no job reached the printer)")};
    if (!m_job.startsWith("%PDF"))
        return {QString::fromLatin1(m_job.left(200))};
    const QString pdf = folder + QStringLiteral("/job.pdf");
    QFile file(pdf);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_job) != m_job.size())
        return {QStringLiteral("(cannot write ") + pdf + u')'};
    file.close();
    return readPdfText(pdf).lines;
}

void PrintSystemTest::settledSaleComesOutOfThePrinter() {
    TestShop shop;
    shop.addArticle(7, QStringLiteral("可口可乐"), 2.5);
    shop.addArticle(8, QStringLiteral("特大号矿泉水"), 1.5);
    QtLinePrinter printer;

    settle(shop, printer, {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("7")}, QStringLiteral("10"));

    QVERIFY2(shop.exit.statuses.isEmpty(), qPrintable(shop.dialogs.messageTexts().join(u'\n')));
    QCOMPARE(shop.dialogs.messageTexts(), QStringList({QStringLiteral("请找零3.50元!")}));
    const QString ruler51(51, u'-');
    QCOMPARE(receivedReceipt(shop.folder()), QStringList({
                                                 QStringLiteral("欢迎光临"),
                                                 QStringLiteral("2026年01月05日"),
                                                 QStringLiteral("09:05:03 操作员: Default"),
                                                 ruler51,
                                                 QStringLiteral("名称       数量  单价        小计"),
                                                 QStringLiteral("可口可乐 2    2.50     5.00"),
                                                 QStringLiteral("特大号矿泉水"),
                                                 QStringLiteral("         1    1.50     1.50"),
                                                 ruler51,
                                                 QStringLiteral("合计: 6.50元"),
                                                 QStringLiteral("现金: 10.00元"),
                                                 QStringLiteral("找零: 3.50元"),
                                                 ruler51,
                                                 QString(),
                                                 ruler51,
                                             }));
}

// The reference a delivery gives names the CUPS job; the job is found by it and by the name
// it was sent under, and a job that does not exist or was cancelled did not reach the printer.
void PrintSystemTest::deliveryNamesTheJobItCanBeAskedAbout() {
    QtLinePrinter printer;
    const QString jobName = QStringLiteral("receipt-%1").arg(QCoreApplication::applicationPid());
    printer.setJobName(jobName);
    printer.PrintLine(QStringLiteral("欢迎光临"));
    const QString reference = printer.EndDocument();

    const std::optional<CupsJob> job = cupsJobFromReference(reference);
    QVERIFY2(job && job->queue == m_queue->name(), qPrintable(reference));
    QCOMPARE(printer.jobFate(reference, QString()), JobFate::Reached);
    QCOMPARE(printer.jobFate(QString(), jobName), JobFate::Reached);
    QCOMPARE(printer.jobFate(QString(), jobName + QStringLiteral("-never-sent")), JobFate::Lost);
    QCOMPARE(printer.jobFate(cupsJobReference({m_queue->name(), job->id + 100000}), QString()), JobFate::Lost);
    QTRY_VERIFY_WITH_TIMEOUT(m_jobDone, 60000);
    QCOMPARE(printer.jobFate(reference, jobName), JobFate::Reached);

    QCOMPARE(runCommand(QStringLiteral("cupsdisable"), {m_queue->name()}).status, 0);
    const auto restart = qScopeGuard([this] { runCommand(QStringLiteral("cupsenable"), {m_queue->name()}); });
    // Stopped after the check: the job waits, and is then cancelled as a sale's would be.
    const QString waiting = cupsJobReference(submitCupsJob(m_queue->name(), "x", CupsFormat::Raw, jobName));
    QCOMPARE(printer.jobFate(waiting, QString()), JobFate::Reached);
    QCOMPARE(runCommand(QStringLiteral("cancel"), {waiting.sliced(waiting.lastIndexOf(u'/') + 1)}).status, 0);
    QCOMPARE(printer.jobFate(waiting, QString()), JobFate::Lost);
    QCOMPARE(printer.jobFate(QString(), jobName), JobFate::Lost);
}

// A till ended between creating a receipt's job and sending its document leaves a job that
// waits for the document for ever: the next start cancels it and drops the sale, which
// never came out.
void PrintSystemTest::jobWithoutItsDocumentIsCancelledAndItsSaleDropped() {
    TestShop shop;
    SaleRecord sale;
    sale.time = QDateTime(QDate(2026, 1, 5), QTime(8, 0, QCoreApplication::applicationPid() % 60));
    sale.dayKey = QStringLiteral("20260105");
    sale.operatorName = QStringLiteral("Default");
    sale.goodsTotal = 2.5;
    sale.cash = 2.5;
    sale.lines = {{7, QStringLiteral("可口可乐"), 1, 2.5}};
    {
        Store store;
        store.open(shop.databasePath());
        sale.number = store.beginSale(sale);
    }
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
    QVERIFY(http);
    const auto closeHttp = qScopeGuard([http] { httpClose(http); });
    const QByteArray queue = m_queue->name().toUtf8();
    // Another job of the same kind, asked about by its reference.
    const int unnamed = cupsCreateJob(http, queue.constData(), "Corvane", 0, nullptr);
    const int job = cupsCreateJob(http, queue.constData(), receiptJobName(sale).toUtf8().constData(), 0, nullptr);
    QVERIFY(unnamed > 0 && job > 0);
    QtLinePrinter printer;
    QCOMPARE(printer.jobFate(cupsJobReference({m_queue->name(), unnamed}), QString()), JobFate::Lost);
    Platform platform{shop.dialogs, printer, shop.clock, shop.launcher, shop.exit};
    Program program(platform, shop.folder());

    QVERIFY(program.start());

    QCOMPARE(shop.rows(QStringLiteral("SELECT 状态, 说明 FROM 销售单")),
             QList<QVariantList>({{QStringLiteral("已作废"), QStringLiteral("程序中断后作废: 小票没有送到打印机")}}));
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 业绩")).toInt(), 0);
    QVERIFY(shop.dialogs.shown.isEmpty());
    // Neither job is left to come out later.
    QCOMPARE(QString::fromLocal8Bit(runCommand(QStringLiteral("lpstat"), {QStringLiteral("-o"), m_queue->name()}).all())
                 .trimmed(),
             QString());
}

// The document goes to the scheduler from memory: a temporary folder with no room left
// neither stops the receipt nor gains a file.
void PrintSystemTest::fullTemporaryFolderDoesNotStopTheReceipt() {
    const SmallFilesystem disk;
    QVERIFY(!disk.path().isEmpty());
    if (!disk.mounted())
        QSKIP(qPrintable(disk.skipReason()));
    disk.fill();
    TestShop shop;
    shop.addArticle(7, QStringLiteral("可口可乐"), 2.5);
    const QByteArray oldTemporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", disk.path().toLocal8Bit());
    const auto restore = qScopeGuard([&] { qputenv("TMPDIR", oldTemporary); });
    QtLinePrinter printer;

    settle(shop, printer, {QStringLiteral("7")}, QStringLiteral("10"));

    QCOMPARE(shop.dialogs.messageTexts(), QStringList({QStringLiteral("请找零7.50元!")}));
    QCOMPARE(receivedReceipt(shop.folder()).mid(5, 1), QStringList({QStringLiteral("可口可乐 1    2.50     2.50")}));
    QCOMPARE(shop.value(QStringLiteral("SELECT 销售额 FROM 业绩")).toDouble(), 2.5);
    QCOMPARE(QDir(disk.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList({QStringLiteral("filler")}));
}

void PrintSystemTest::queueThatCannotPrintIsReportedAndNothingIsSent_data() {
    QTest::addColumn<QString>("stop");
    QTest::addColumn<QString>("restart");
    QTest::addColumn<QString>("reason");
    // A stopped queue is how CUPS shows a printer in trouble.
    QTest::newRow("a stopped queue is a printer in trouble")
        << QStringLiteral("cupsdisable") << QStringLiteral("cupsenable") << QStringLiteral("打印机出错");
    // Printing through Qt, a rejecting queue took the document silently and no job existed.
    QTest::newRow("a queue that rejects jobs takes none")
        << QStringLiteral("cupsreject") << QStringLiteral("cupsaccept") << QStringLiteral("打印机不接受打印任务");
}

// The sale is not settled, and no job is left waiting to come out later.
void PrintSystemTest::queueThatCannotPrintIsReportedAndNothingIsSent() {
    QFETCH(QString, stop);
    QFETCH(QString, restart);
    QFETCH(QString, reason);
    QCOMPARE(runCommand(stop, {m_queue->name()}).status, 0);
    const auto restartQueue = qScopeGuard([&] { runCommand(restart, {m_queue->name()}); });
    TestShop shop;
    shop.addArticle(7, QStringLiteral("可口可乐"), 2.5);
    QtLinePrinter printer;

    settle(shop, printer, {QStringLiteral("7")}, QStringLiteral("10"));

    QCOMPARE(shop.dialogs.messageTexts(),
             QStringList({QStringLiteral("打印失败: ") + reason + u' ' + m_queue->name()}));
    QCOMPARE(shop.exit.statuses, QList<int>({1}));
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 临时")).toInt(), 1);
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 业绩")).toInt(), 0);
    QCOMPARE(QString::fromLocal8Bit(runCommand(QStringLiteral("lpstat"), {QStringLiteral("-o"), m_queue->name()}).all())
                 .trimmed(),
             QString());
}

QTEST_MAIN(PrintSystemTest)
#include "tst_printsystem.moc"
