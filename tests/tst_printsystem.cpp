// The till's receipt through a real print system: a CUPS queue whose device is a loopback
// port this test listens on, so that the job's bytes come back here and are read as PDF.
#include "app/program.h"
#include "platform/qtprinter.h"
#include "support/pdftext.h"
#include "support/testshop.h"
#include "support/windowcontrols.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

struct Run {
    int exitCode = -1;
    QString output;
};

Run run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(20000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAll())};
}

} // namespace

class PrintSystemTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void settledSaleComesOutOfThePrinter();
    void stoppedPrinterIsReportedAndNothingIsSent();

private:
    QTcpServer m_device;
    QString m_queue;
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
    if (run(lpstat, {QStringLiteral("-r")}).output.trimmed() != QStringLiteral("scheduler is running"))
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
    m_queue = QStringLiteral("corvane-test-%1").arg(QCoreApplication::applicationPid());
    const Run added =
        run(lpadmin, {QStringLiteral("-p"), m_queue, QStringLiteral("-v"),
                      QStringLiteral("socket://127.0.0.1:%1").arg(m_device.serverPort()), QStringLiteral("-E")});
    if (added.exitCode != 0) {
        m_queue.clear();
        QSKIP(qPrintable(QStringLiteral("cannot add a print queue (lpadmin needs root): ") + added.output));
    }
    // The queue is this process's default printer only, through the variable CUPS reads for
    // a user's default: the machine's own default is left alone.
    qputenv("PRINTER", m_queue.toLocal8Bit());
    qunsetenv("LPDEST");
}

void PrintSystemTest::cleanupTestCase() {
    if (!m_queue.isEmpty())
        run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), m_queue});
}

void PrintSystemTest::settledSaleComesOutOfThePrinter() {
    TestShop shop;
    shop.addArticle(7, QStringLiteral("可口可乐"), 2.5);
    shop.addArticle(8, QStringLiteral("特大号矿泉水"), 1.5);
    QtLinePrinter printer;
    Platform platform{shop.dialogs, printer, shop.clock, shop.launcher, shop.exit};
    Program program(platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    const TerminalControls ui(main);
    for (const char* scan : {"7", "8", "7"}) {
        ui.Text1->setText(QString::fromLatin1(scan));
        QTest::keyClick(ui.Text1, Qt::Key_Return);
    }
    ui.Text2->setText(QStringLiteral("10"));

    ui.Command1->click();

    QVERIFY2(shop.exit.statuses.isEmpty(), qPrintable(shop.dialogs.messageTexts().join(u'\n')));
    QCOMPARE(shop.dialogs.messageTexts(), QStringList({QStringLiteral("请找零3.50元!")}));
    QTRY_VERIFY_WITH_TIMEOUT(m_jobDone, 60000);
    QVERIFY2(m_job.startsWith("%PDF"), m_job.left(200).constData());
    const QString pdf = shop.folder() + QStringLiteral("/job.pdf");
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(m_job);
    file.close();
    const QString ruler51(51, u'-');
    QCOMPARE(readPdfText(pdf).lines, QStringList({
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

// A stopped queue is how CUPS shows a printer in trouble: the sale is not settled, and no
// job is left waiting to come out later.
void PrintSystemTest::stoppedPrinterIsReportedAndNothingIsSent() {
    QCOMPARE(run(QStringLiteral("cupsdisable"), {m_queue}).exitCode, 0);
    TestShop shop;
    shop.addArticle(7, QStringLiteral("可口可乐"), 2.5);
    QtLinePrinter printer;
    Platform platform{shop.dialogs, printer, shop.clock, shop.launcher, shop.exit};
    Program program(platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    const TerminalControls ui(main);
    ui.Text1->setText(QStringLiteral("7"));
    QTest::keyClick(ui.Text1, Qt::Key_Return);
    ui.Text2->setText(QStringLiteral("10"));

    ui.Command1->click();
    run(QStringLiteral("cupsenable"), {m_queue});

    QCOMPARE(shop.dialogs.messageTexts(), QStringList({QStringLiteral("打印失败: 打印机出错 ") + m_queue}));
    QCOMPARE(shop.exit.statuses, QList<int>({1}));
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 临时")).toInt(), 1);
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 业绩")).toInt(), 0);
    QCOMPARE(run(QStringLiteral("lpstat"), {QStringLiteral("-o"), m_queue}).output.trimmed(), QString());
}

QTEST_MAIN(PrintSystemTest)
#include "tst_printsystem.moc"
