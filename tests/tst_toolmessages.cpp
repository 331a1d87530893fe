// What the programs print as a shop runs them from a console: their own words only, also
// under runuser or su (no runtime folder) and without a display.
#include "store/store.h"
#include "support/fakeprinters.h"
#include "support/textfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// The status starts at -1, which no row expects, so a program that failed to start, hung or
// crashed cannot pass for one that ran and printed nothing.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

// A console of a user switched to with runuser or su: no display and no runtime folder.
QProcessEnvironment bareConsole() {
    // The rest of the environment stays. QT_QPA_PLATFORM has to go with the display variables: a
    // value such as offscreen, inherited from the test run, would let the till start where a real
    // console has no display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                                QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("QT_QPA_PLATFORM")})
        environment.remove(name);
    return environment;
}

// The program as the shop's folder holds it: it reads the Config.ini beside itself.
QString installedInto(const QString& folder, const QString& program) {
    const QString built = qEnvironmentVariable("CORVANE_BUILD_DIR") + u'/' + program;
    const QString installed = QDir(folder).filePath(program);
    // A hard link gives the program a real path inside the folder without copying its bytes.
    // link() fails when the folder lies on another file system, and then the file is copied,
    // permissions included.
    if (::link(QFile::encodeName(built).constData(), QFile::encodeName(installed).constData()) != 0)
        QFile::copy(built, installed);
    return installed;
}

Run runIn(const QString& folder, const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(bareConsole());
    process.start(installedInto(folder, program), arguments);
    // waitForFinished() is false after 60 seconds and also when the program could not be started;
    // both end as the default Run, like a crash.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Puts sale 1 into the empty database: 2 pieces at 2.50, paid with 5 in cash. Number, time and day
// key are what the reprint and day rows ask for, so change them together.
void addSettledSale(const QString& databasePath) {
    Store store;
    store.open(databasePath);
    SaleRecord sale;
    sale.time = QDateTime(QDate(2026, 1, 5), QTime(9, 0));
    sale.dayKey = QStringLiteral("20260105");
    sale.operatorName = QStringLiteral("Default");
    sale.lines = {{7, QStringLiteral("可乐"), 2, 2.5}};
    sale.goodsTotal = 5;
    sale.cash = 5;
    store.settleSale(store.beginSale(sale), QStringLiteral("recorded/1"), QString());
}

} // namespace

class ToolMessagesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void programsPrintOnlyTheirOwnWords_data();
    void programsPrintOnlyTheirOwnWords();
};

void ToolMessagesTest::initTestCase() {
    // A skip in initTestCase() skips the whole test, so no row runs without the folder of built
    // programs.
    if (qEnvironmentVariableIsEmpty("CORVANE_BUILD_DIR"))
        QSKIP("CORVANE_BUILD_DIR is not set; run through ctest");
}

void ToolMessagesTest::programsPrintOnlyTheirOwnWords_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    // Only the standard output is a pattern, so literal brackets and bars are escaped in the rows.
    // The error column is compared as exact text, and an empty one means that not even a library's
    // warning may appear.
    QTest::addColumn<QString>("out"); // a pattern
    QTest::addColumn<QString>("err");

    QTest::newRow("the till's help answers without a display")
        << QStringLiteral("corvane") << QStringList{QStringLiteral("--help")} << 0
        << QStringLiteral("^用法: corvane \\[--help \\| --version\\]\n.*corvane-backup") << QString();
    QTest::newRow("the till's version answers without a display")
        << QStringLiteral("corvane") << QStringList{QStringLiteral("--version")} << 0
        << QStringLiteral("^corvane \\d+\\.\\d+(\\.\\d+)*\n$") << QString();
    QTest::newRow("the till without a display says so in Chinese")
        << QStringLiteral("corvane") << QStringList() << 1 << QStringLiteral("^$")
        << QStringLiteral("没有图形显示 (DISPLAY 没有设置), 收银程序无法启动。请在桌面上启动它。\n");
    // Only the start is fixed, because the number of the pseudo terminal after /dev/pts/ differs
    // from run to run.
    QTest::newRow("the test slip is printed without a runtime folder")
        << QStringLiteral("corvane-printer-test") << QStringList() << 0 << QStringLiteral("^测试页已送到 /dev/pts/")
        << QString();
    QTest::newRow("a reprint is printed without a runtime folder")
        << QStringLiteral("corvane-sales") << QStringList{QStringLiteral("reprint"), QStringLiteral("--last")} << 0
        << QStringLiteral("^已重印销售单 1 \\(2026-01-05 09:00:00\\)\n$") << QString();
    QTest::newRow("the day's report is printed without a runtime folder")
        << QStringLiteral("corvane-sales")
        << QStringList{QStringLiteral("day"), QStringLiteral("20260105"), QStringLiteral("--print")} << 0
        << QStringLiteral("^.*5\\.00") << QString();
}

void ToolMessagesTest::programsPrintOnlyTheirOwnWords() {
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, out);
    QTemporaryDir folder;
    // The printer has to outlive the run: its address goes into Config.ini, and what it received
    // is checked at the end.
    const std::unique_ptr<FakePrinter> printer = fakeSerialPrinter(FakePrinter::Behaviour::Ready);
    writeFile(folder.filePath(QStringLiteral("Config.ini")),
              gbk(QStringLiteral("[系统设置]\r\n打印机=") + printer->address() + QStringLiteral("\r\n")));
    const QString database = folder.filePath(QStringLiteral("数据库.mdb"));
    Store::createEmpty(database);
    addSettledSale(database);

    const Run run = runIn(folder.path(), program, arguments);

    // Errors are compared first, so a failing program shows its own message before a bare status
    // mismatch.
    QTEST(run.err, "err");
    QTEST(run.status, "status");
    // The dot also matches line ends here, which lets the help row reach from its first line to
    // corvane-backup further down.
    QVERIFY2(QRegularExpression(out, QRegularExpression::DotMatchesEverythingOption).match(run.out).hasMatch(),
             qPrintable(run.out));
    // The rows of the till itself print nothing. For the other programs the check is repeated for
    // a while, since the bytes may reach the fake printer after the program has ended.
    if (program != QStringLiteral("corvane"))
        QTRY_VERIFY(printer->finished() && !printer->received().isEmpty());
}

QTEST_GUILESS_MAIN(ToolMessagesTest)
#include "tst_toolmessages.moc"
