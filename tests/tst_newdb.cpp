// The tool that makes an empty shop database.
#include "store/store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// initTestCase skips the tests when the variable is empty; otherwise the path would come out as
// /corvane-newdb, at the root.
QString buildPath(const QString& name) {
    return qEnvironmentVariable("CORVANE_BUILD_DIR") + u'/' + name;
}

// Returns the tool's exit code, or -1 if it did not start, ran past 30 seconds or crashed, so that
// such a run cannot pass for one of the codes 0, 1 and 2 the tests expect. out and errors are
// filled only once the tool has finished.
int runNewDb(const QStringList& arguments, const QString& workingFolder = QString(), QByteArray* out = nullptr,
             QByteArray* errors = nullptr) {
    QProcess tool;
    tool.setWorkingDirectory(workingFolder);
    tool.start(buildPath(QStringLiteral("corvane-newdb")), arguments);
    if (!tool.waitForFinished(30000))
        return -1;
    if (out != nullptr)
        *out = tool.readAllStandardOutput();
    if (errors != nullptr)
        *errors = tool.readAllStandardError();
    // After a crash the exit code means nothing, so it is used only after a normal exit.
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

// A file that cannot be read gives an empty array, which equals no SHA-256, so a file the tool
// deleted shows up as changed.
QByteArray fileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class NewDbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void makesAnEmptyShopThatOpens();
    void neverTouchesAnExistingFile_data();
    void neverTouchesAnExistingFile();
    void aFailedCreationLeavesNoFile();
    void helpAndWrongCommandLinesMakeNothing_data();
    void helpAndWrongCommandLinesMakeNothing();

private:
    // Shared by three tests, each with a file name of its own in it; the test of the command lines
    // works in a fresh folder for each row.
    QTemporaryDir m_dir;
};

void NewDbTest::initTestCase() {
    if (qEnvironmentVariableIsEmpty("CORVANE_BUILD_DIR"))
        QSKIP("CORVANE_BUILD_DIR is not set; run through ctest");
    QVERIFY(m_dir.isValid());
}

void NewDbTest::makesAnEmptyShopThatOpens() {
    const QString path = m_dir.filePath(QStringLiteral("新店.mdb"));
    QCOMPARE(runNewDb({path}), 0);
    Store store;
    // Exit code 0 alone would not show a usable database, so the store reads articles, pending
    // lines and takings from it and has to find none.
    store.open(path);
    QVERIFY(!store.findArticle(0).has_value());
    QCOMPARE(store.pendingLineCount(QStringLiteral("Default")), 0);
    QCOMPARE(store.takingsSumAll(), 0.0);
    QCOMPARE(runNewDb({}), 2);
}

void NewDbTest::neverTouchesAnExistingFile_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::newRow("--if-missing leaves it and succeeds") << QStringList{QStringLiteral("--if-missing")} << 0;
    QTest::newRow("without --if-missing it is refused") << QStringList{} << 1;
}

void NewDbTest::neverTouchesAnExistingFile() {
    QFETCH(QStringList, options);
    QFETCH(int, status);
    const QString path = m_dir.filePath(QStringLiteral("已有.mdb"));
    {
        // The block closes the file, so that its bytes are written before they are hashed. The
        // text is no SQLite database: with --if-missing the tool has to succeed on the file's
        // existence alone.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("the shop's own data");
    }
    const QByteArray before = fileHash(path);
    QCOMPARE(runNewDb(options + QStringList{path}), status);
    QCOMPARE(fileHash(path), before);
}

// A folder in the journal's place makes the schema's transaction fail once the file is there.
void NewDbTest::aFailedCreationLeavesNoFile() {
    const QString path = m_dir.filePath(QStringLiteral("半成品.mdb"));
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("半成品.mdb-journal")));
    // A half-made file left behind would count as present on the next run with --if-missing and be
    // kept with status 0.
    QCOMPARE(runNewDb({QStringLiteral("--if-missing"), path}), 1);
    QVERIFY(!QFile::exists(path));
}

void NewDbTest::helpAndWrongCommandLinesMakeNothing_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << 0;
    // Help wins over the path beside it: status 0, and no 新店.mdb.
    QTest::newRow("-h with a path") << QStringList{QStringLiteral("-h"), QStringLiteral("新店.mdb")} << 0;
    QTest::newRow("no path") << QStringList{} << 2;
    QTest::newRow("only --if-missing") << QStringList{QStringLiteral("--if-missing")} << 2;
    QTest::newRow("an unknown option") << QStringList{QStringLiteral("--force")} << 2;
    QTest::newRow("two paths") << QStringList{QStringLiteral("a.mdb"), QStringLiteral("b.mdb")} << 2;
}

// Help goes to standard output, a wrong command line gets it on standard error; neither
// makes a database, under an option's name or any other.
void NewDbTest::helpAndWrongCommandLinesMakeNothing() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QTemporaryDir folder;
    QByteArray out;
    QByteArray errors;
    QCOMPARE(runNewDb(arguments, folder.path(), &out, &errors), status);
    // section() takes the text up to the first blank, and the expected status tells which stream
    // has to carry it.
    QCOMPARE(QString::fromUtf8(status == 0 ? out : errors).section(u' ', 0, 0), QStringLiteral("用法:"));
    // The tool ran in this folder, so a database made under a relative name such as a.mdb or
    // --force would show up here.
    QCOMPARE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList());
}

QTEST_GUILESS_MAIN(NewDbTest)
#include "tst_newdb.moc"
