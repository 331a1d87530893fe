// The program folder that cmake --install fills, as scripts/start.sh does: it holds all the
// till needs of ours, the install step makes the shop database only where none is, and the
// till runs from it on the shop's takings once the build folder is gone.
#include "store/store.h"
#include "support/command.h"
#include "support/textfiles.h"
#include "support/virtualdisplay.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString mainTitle = QStringLiteral("Corvane");

// The build tree of the test's own configured, and the programs built in it from nothing: each
// may take minutes while other builds share the machine. The test's time limit in
// tests/CMakeLists.txt leaves room for both.
constexpr int buildWaitMs = 10 * 60 * 1000;

// The title of the first window a till mapped, none when it mapped none, and what it wrote
// to its standard error.
struct FirstWindow {
    std::optional<QString> title;
    QByteArray errors;
};

} // namespace

class InstalledFolderTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void buildWritesNoShopDatabase();
    void installFillsTheFolder();
    void installNeverTouchesAnExistingDatabase();
    void tillRunsOnTheShopsTakingsAfterTheBuildIsDeleted();
    void tillWithoutItsDatabaseShowsNoTerminal();

private:
    QString buildDir() const { return m_dir.filePath(QStringLiteral("build")); }
    QString shopDir() const { return m_dir.filePath(QStringLiteral("shop")); }
    QString databasePath() const { return shopDir() + QStringLiteral("/数据库.mdb"); }
    CommandResult install() const;
    // Starts the installed till on the display and ends it once it has mapped a window.
    FirstWindow startTill(const VirtualDisplay& display) const;

    QTemporaryDir m_dir;
};

// A build tree of its own, so that deleting it leaves the suite's build alone.
void InstalledFolderTest::initTestCase() {
    const QString source = qEnvironmentVariable("CORVANE_SOURCE_DIR");
    if (source.isEmpty())
        QSKIP("CORVANE_SOURCE_DIR is not set; run through ctest");
    QVERIFY(m_dir.isValid());
    const CommandResult configured = runCommand(
        QStringLiteral("cmake"),
        {QStringLiteral("-S"), source, QStringLiteral("-B"), buildDir(), QStringLiteral("-G"), QStringLiteral("Ninja"),
         QStringLiteral("-DCMAKE_BUILD_TYPE=Debug"), QStringLiteral("-DCORVANE_BENCH=OFF")},
        buildWaitMs);
    QVERIFY2(configured.status == 0, configured.all().constData());
    const CommandResult built = runCommand(
        QStringLiteral("cmake"),
        {QStringLiteral("--build"), buildDir(), QStringLiteral("--target"), QStringLiteral("corvane-programs")},
        buildWaitMs);
    QVERIFY2(built.status == 0, built.all().constData());
}

// No command of the whole build, tests and all, writes a shop database.
void InstalledFolderTest::buildWritesNoShopDatabase() {
    const CommandResult commands =
        runCommand(QStringLiteral("ninja"), {QStringLiteral("-C"), buildDir(), QStringLiteral("-t"),
                                             QStringLiteral("commands"), QStringLiteral("all")});
    QVERIFY2(commands.status == 0, commands.all().constData());
    QVERIFY(commands.output.contains("corvane-newdb"));
    QVERIFY2(!commands.output.contains(".mdb"), commands.output.constData());
    QVERIFY(QDir(buildDir()).entryList({QStringLiteral("*.mdb")}, QDir::Files).isEmpty());
}

void InstalledFolderTest::installFillsTheFolder() {
    const CommandResult installed = install();
    QVERIFY2(installed.status == 0, installed.all().constData());
    for (const QString& program :
         {QStringLiteral("corvane"), QStringLiteral("corvane-goods"), QStringLiteral("corvane-newdb")})
        QVERIFY2(QFileInfo(shopDir() + u'/' + program).isExecutable(), qPrintable(program));
    QVERIFY(QFileInfo(shopDir() + QStringLiteral("/translations/qtbase_zh_CN.qm")).size() > 0);
    Store store;
    store.open(databasePath());
    QCOMPARE(store.takingsSumAll(), 0.0);
    QVERIFY(!store.findArticle(1).has_value());
}

void InstalledFolderTest::installNeverTouchesAnExistingDatabase() {
    {
        Store store;
        store.open(databasePath());
        store.addTakings(QStringLiteral("20261222"), 88.5);
    }
    writeFile(shopDir() + QStringLiteral("/Config.ini"), gbk(QStringLiteral("[系统设置]\r\n商店名称=小店\r\n")));
    const QByteArray database = fileBytes(databasePath());
    const QByteArray settings = fileBytes(shopDir() + QStringLiteral("/Config.ini"));
    const CommandResult installed = install();
    QVERIFY2(installed.status == 0, installed.all().constData());
    QCOMPARE(fileBytes(databasePath()), database);
    QCOMPARE(fileBytes(shopDir() + QStringLiteral("/Config.ini")), settings);
}

// The till's start-up clears the operator's pending lines: a line left there before the
// start and gone after it shows the till opened this very file.
void InstalledFolderTest::tillRunsOnTheShopsTakingsAfterTheBuildIsDeleted() {
    QVERIFY(QDir(buildDir()).removeRecursively());
    {
        Store store;
        store.open(databasePath());
        store.insertPendingLine(7, QStringLiteral("Default"));
    }
    VirtualDisplay display;
    QVERIFY2(!display.name().isEmpty(), qPrintable(display.errorText()));
    const FirstWindow window = startTill(display);
    QVERIFY2(window.title.has_value(), window.errors.constData());
    QCOMPARE(*window.title, mainTitle);
    Store store;
    store.open(databasePath());
    QCOMPARE(store.pendingLineCount(QStringLiteral("Default")), 0);
    QCOMPARE(store.firstTakingsOf(QStringLiteral("20261222")), std::optional<double>(88.5));
}

// The install step, not the till, makes the database: a till whose file is gone reports it.
void InstalledFolderTest::tillWithoutItsDatabaseShowsNoTerminal() {
    const QString aside = m_dir.filePath(QStringLiteral("aside.mdb"));
    QVERIFY(QFile::rename(databasePath(), aside));
    VirtualDisplay display;
    QVERIFY2(!display.name().isEmpty(), qPrintable(display.errorText()));
    const FirstWindow window = startTill(display);
    QVERIFY2(window.title.has_value(), "the till showed no window to say why it cannot start");
    QVERIFY2(*window.title != mainTitle, qPrintable(*window.title));
    QVERIFY(!QFile::exists(databasePath()));
}

CommandResult InstalledFolderTest::install() const {
    return runCommand(QStringLiteral("cmake"),
                      {QStringLiteral("--install"), buildDir(), QStringLiteral("--prefix"), shopDir()});
}

FirstWindow InstalledFolderTest::startTill(const VirtualDisplay& display) const {
    QProcess till;
    till.setProcessEnvironment(display.environment());
    till.start(shopDir() + QStringLiteral("/corvane"));
    FirstWindow window{display.waitForWindow(till), {}};
    till.kill();
    till.waitForFinished();
    window.errors = till.readAllStandardError();
    return window;
}

QTEST_GUILESS_MAIN(InstalledFolderTest)
#include "tst_installedfolder.moc"
