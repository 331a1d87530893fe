// The test-slip tool, run as the shop runs it, on a Config.ini whose printer is a FIFO.
#include "support/escposreader.h"
#include "support/fakeprinters.h"
#include "support/textfiles.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the test-slip tool as a separate process and checks what it prints, how it exits and
// whether it leaves the settings file alone. Both tests write a GBK Config.ini into a temporary
// folder, start the tool through one shared helper and compare the file's bytes afterwards. The
// success test also decodes what reached the FIFO printer into text lines, cuts and drawer kicks.
// The failure test looks at stderr and the exit code. Nothing runs unless CORVANE_BUILD_DIR is
// set.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Blocks until the tool ends. A tool that fails to start or runs past 30 seconds gives a default
// Run: exit code -1 and empty texts. The runtime folder is declared before the process, so it is
// removed only after the process object is gone.
Run printerTest(const QStringList& arguments) {
    // Qt warns on stderr without a runtime folder; the tool's own messages are what is read.
    const QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(qEnvironmentVariable("CORVANE_BUILD_DIR") + QStringLiteral("/corvane-printer-test"), arguments);
    if (!process.waitForFinished(30000))
        return {};
    // A crash also becomes -1, since exitCode() means nothing then, but its output is kept.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// The caller's lines must bring their own "\r\n"; only the section header gets one here.
QByteArray config(const QString& lines) {
    return gbk(QStringLiteral("[系统设置]\r\n") + lines);
}

} // namespace

class PrinterTestTool : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void slipShowsTheRulerColumnsAndSettings_data();
    void slipShowsTheRulerColumnsAndSettings();
    void failureIsToldInPlainWords_data();
    void failureIsToldInPlainWords();
};

void PrinterTestTool::initTestCase() {
    // A skip in initTestCase skips the whole class.
    if (qEnvironmentVariableIsEmpty("CORVANE_BUILD_DIR"))
        QSKIP("CORVANE_BUILD_DIR is not set; run through ctest");
}

void PrinterTestTool::slipShowsTheRulerColumnsAndSettings_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QStringList>("settingLines");
    QTest::addColumn<int>("cuts");
    QTest::addColumn<int>("drawerKicks");
    QTest::newRow("the defaults cut the slip and leave the drawer shut")
        << QString()
        << QStringList{QStringLiteral("编码: GB18030"), QStringLiteral("纸宽: 80毫米"), QStringLiteral("切纸: 开"),
                       QStringLiteral("钱箱: 关")}
        << 1 << 0;
    QTest::newRow("58 mm without cutter and with the drawer opens it")
        << QStringLiteral("纸宽=58\r\n切纸=0\r\n钱箱=1\r\n打印机编码=GB18030-无FS\r\n")
        << QStringList{QStringLiteral("编码: GB18030-无FS"), QStringLiteral("纸宽: 58毫米"), QStringLiteral("切纸: 关"),
                       QStringLiteral("钱箱: 开")}
        << 0 << 1;
}

void PrinterTestTool::slipShowsTheRulerColumnsAndSettings() {
    QFETCH(QString, settings);
    QFETCH(QStringList, settingLines);
    QTemporaryDir folder;
    // The FIFO has to exist before the settings are written, because its path goes into them.
    const std::unique_ptr<FakePrinter> printer = fakeFifoPrinter(folder.path());
    const QString device = printer->address();
    const QByteArray ini = config(QStringLiteral("打印机=") + device + QStringLiteral("\r\n") + settings);
    writeFile(folder.filePath(QStringLiteral("Config.ini")), ini);

    const Run run = printerTest({folder.path()});

    // Compared before the exit code, so a failed run shows the tool's own message.
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("测试页已送到 ") + device + u'\n');
    // The tool's exit does not show that the FIFO's reader is done, so the bytes are read only
    // after this wait.
    QTRY_VERIFY_WITH_TIMEOUT(printer->finished(), 30000);
    const EscPosPrintout slip = readEscPos(printer->received());
    // The ruler is 51 characters. At 64 columns it stays whole; at 42 it wraps into 42 and 9, and
    // the digit row likewise continues with "345678901".
    const int columns = settings.contains(QStringLiteral("纸宽=58")) ? 42 : 64;
    const QString ruler(51, u'-');
    const QString numbers = QStringLiteral("123456789012345678901234567890123456789012345678901");
    QStringList expected{QStringLiteral("打印机测试页"), ruler.first(std::min(51, columns))};
    if (columns < 51)
        expected.append(ruler.sliced(columns));
    expected.append(numbers.first(std::min(51, columns)));
    if (columns < 51)
        expected.append(numbers.sliced(columns));
    expected.append(QStringLiteral("中文汉字 12   3.50     42.00"));
    QCOMPARE(slip.lines.mid(0, expected.size()), expected);
    // One line after the sample row, or two on narrow paper, is passed over unchecked. The
    // settings block therefore starts at index 4 + 1 = 5 on 80 mm and 6 + 2 = 8 on 58 mm.
    QCOMPARE(slip.lines.mid(expected.size() + (columns < 51 ? 2 : 1), 5),
             QStringList{QStringLiteral("打印机: ") + device} + settingLines);
    QTEST(slip.cuts, "cuts");
    QTEST(slip.drawerKicks, "drawerKicks");
    QCOMPARE(fileBytes(folder.filePath(QStringLiteral("Config.ini"))), ini);
}

void PrinterTestTool::failureIsToldInPlainWords_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("a device that is not there")
        << QStringLiteral("打印机=/no/such/lp0\r\n") << QStringList() << 1
        << QStringLiteral("打印失败: 找不到打印机设备 /no/such/lp0 (No such file or directory)\n");
    // %1 stands for the path of Config.ini, known only once the test has made its folder.
    QTest::newRow("a regular file, here Config.ini itself, is no printer")
        << QStringLiteral("打印机=%1\r\n") << QStringList() << 1
        << QStringLiteral("Config.ini 设置有误: 打印机=%1 (不是打印机设备)\n");
    QTest::newRow("a value the key does not take") << QStringLiteral("纸宽=76\r\n") << QStringList() << 1
                                                   << QStringLiteral("Config.ini 设置有误: 纸宽=76 (可用: 80, 58)\n");
    QTest::newRow("an option the tool does not know shows the help")
        << QString() << QStringList{QStringLiteral("--all")} << 2 << QStringLiteral("用法: corvane-printer-test");
}

void PrinterTestTool::failureIsToldInPlainWords() {
    QFETCH(QString, settings);
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QTemporaryDir folder;
    const QString iniPath = folder.filePath(QStringLiteral("Config.ini"));
    // Filled in only where a placeholder exists, as arg() warns when there is none.
    const QByteArray ini = config(settings.contains(u'%') ? settings.arg(iniPath) : settings);
    message = message.contains(u'%') ? message.arg(iniPath) : message;
    writeFile(iniPath, ini);

    // A row's own arguments replace the folder, so the "--all" row never passes it.
    const Run run = printerTest(arguments.isEmpty() ? QStringList{folder.path()} : arguments);

    QTEST(run.exitCode, "exitCode");
    // Only the start is compared, since the help row gives just the beginning of the usage text.
    QVERIFY2(run.err.startsWith(message), qPrintable(run.err));
    QCOMPARE(run.out, QString());
    QCOMPARE(fileBytes(folder.filePath(QStringLiteral("Config.ini"))), ini);
}

QTEST_MAIN(PrinterTestTool)
#include "tst_printertest.moc"
