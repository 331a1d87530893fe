// The tool that makes an empty shop database.
#include "store/store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString buildPath(const QString& name) {
    return qEnvironmentVariable("CORVANE_BUILD_DIR") + u'/' + name;
}

int runNewDb(const QStringList& arguments) {
    QProcess tool;
    tool.start(buildPath(QStringLiteral("corvane-newdb")), arguments);
    if (!tool.waitForFinished(30000))
        return -1;
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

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

private:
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
    QCOMPARE(runNewDb({QStringLiteral("--if-missing"), path}), 1);
    QVERIFY(!QFile::exists(path));
}

QTEST_GUILESS_MAIN(NewDbTest)
#include "tst_newdb.moc"
