// corvane-backup, the companion tool, as the shop runs it.
#include "backup/backup.h"
#include "backup/sqlitefile.h"
#include "support/testshop.h"
#include "support/textfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace {

QString buildPath(const QString& name) {
    return qEnvironmentVariable("CORVANE_BUILD_DIR") + u'/' + name;
}

struct ToolRun {
    int status = -1;
    QString out;
    QString err;
};

ToolRun runTool(const QStringList& arguments) {
    QProcess tool;
    tool.start(buildPath(QStringLiteral("corvane-backup")), arguments);
    ToolRun run;
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = tool.exitCode();
    run.out = QString::fromUtf8(tool.readAllStandardOutput());
    run.err = QString::fromUtf8(tool.readAllStandardError());
    return run;
}

QByteArray fileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// The articles and takings of a database, read through a connection of its own.
QString contentsOf(const QString& path) {
    Store store;
    store.open(path);
    QString text;
    for (const Article& article : store.articlesNamedLike(QStringLiteral("%")))
        text += QString::number(article.number) + article.name + QString::number(article.price) + u'\n';
    return text + QString::number(store.takingsSumAll());
}

} // namespace

class BackupToolTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void copyKilledAtAnyMomentLeavesNoFileUnderAFinalName();
    void restoreRoundTripGivesTheOriginalRows();
    void refusalsChangeNothing();
    void restoreIsRefusedWhileATillHoldsTheDatabase();
    void findsTheDatabaseThroughConfigIniWithoutWritingIt();
    void restoreRemovesWhatKilledRestoresLeft();
    void twoCashiersOfOneGroupShareTheBackupFolder();
};

void BackupToolTest::initTestCase() {
    if (qEnvironmentVariableIsEmpty("CORVANE_BUILD_DIR"))
        QSKIP("CORVANE_BUILD_DIR is not set; run through ctest");
}

// Each round starts `now` and kills it (SIGKILL) at a later moment: before the partial copy
// appears, while it grows, once it is complete and being checked, and later.
void BackupToolTest::copyKilledAtAnyMomentLeavesNoFileUnderAFinalName() {
    TestShop shop;
    shop.addArticles(60000);
    const qint64 size = QFileInfo(shop.databasePath()).size();
    const QString folder = backupFolderOf(shop.databasePath());
    const QString finalPath = dailyCopyPath(shop.databasePath(), QDate::currentDate());
    auto partialSize = [&] {
        const QStringList partials = namesIn(folder).filter(QStringLiteral(".partial-"));
        return partials.isEmpty() ? qint64(-1) : QFileInfo(QDir(folder).filePath(partials.last())).size();
    };
    const QList<std::function<bool()>> moments = {
        [] { return true; },
        [&] { return partialSize() >= 0; },
        [&] { return partialSize() >= size / 3; },
        [&] { return partialSize() >= size; },
        [&, polls = 0]() mutable { return partialSize() >= size && ++polls > 3; },
        [&, polls = 0]() mutable { return partialSize() >= size && ++polls > 10; },
    };
    for (const std::function<bool()>& moment : moments) {
        for (const QString& name : namesIn(folder))
            QFile::remove(QDir(folder).filePath(name));
        QProcess tool;
        tool.start(buildPath(QStringLiteral("corvane-backup")),
                   {QStringLiteral("--db"), shop.databasePath(), QStringLiteral("now")});
        QVERIFY2(tool.waitForStarted(), qPrintable(tool.errorString()));
        QVERIFY(QTest::qWaitFor([&] { return moment() || tool.state() == QProcess::NotRunning; }, 20000));
        if (tool.state() != QProcess::NotRunning) {
            tool.kill();
            QVERIFY(tool.waitForFinished(10000));
        }
        // A file under a final name is a complete, sound copy.
        const QStringList finals = namesIn(folder).filter(QRegularExpression(QStringLiteral("\\.mdb$")));
        QVERIFY2(finals.isEmpty() || finals == QStringList{QFileInfo(finalPath).fileName()},
                 qPrintable(finals.join(u' ')));
        if (!finals.isEmpty())
            QCOMPARE(checkDatabaseFile(finalPath, CheckDepth::Full), QStringLiteral("ok"));
    }
    // The next copy clears what the killed ones left and is complete.
    QFile::remove(finalPath);
    writeFile(finalPath + QStringLiteral(".partial-999999999"), "left by a process that is gone");
    QCOMPARE(runTool({QStringLiteral("--db"), shop.databasePath(), QStringLiteral("now")}).status, 0);
    QCOMPARE(namesIn(folder), QStringList{QFileInfo(finalPath).fileName()});
    QCOMPARE(contentsOf(finalPath), contentsOf(shop.databasePath()));
}

void BackupToolTest::restoreRoundTripGivesTheOriginalRows() {
    TestShop shop;
    shop.addArticles(500);
    shop.addTakings(QStringLiteral("20261221"), 120.5);
    const QString original = contentsOf(shop.databasePath());
    const ToolRun made = runTool({QStringLiteral("--db"), shop.databasePath(), QStringLiteral("now")});
    QCOMPARE(made.status, 0);
    const QString copy = dailyCopyPath(shop.databasePath(), QDate::currentDate());
    QVERIFY2(made.out.contains(copy), qPrintable(made.out));

    const ToolRun listed = runTool({QStringLiteral("--db"), shop.databasePath(), QStringLiteral("list")});
    QCOMPARE(listed.status, 0);
    QVERIFY2(listed.out.contains(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("  ")),
             qPrintable(listed.out));
    QVERIFY2(listed.out.contains(QStringLiteral("完好  ") + QFileInfo(copy).fileName()), qPrintable(listed.out));

    shop.exec(QStringLiteral("DELETE FROM 商品 WHERE 商品编号 > 10"));
    shop.addTakings(QStringLiteral("20261222"), 99);
    const QString changed = contentsOf(shop.databasePath());
    // A journal left by a till that died belongs to the file it came from.
    writeFile(shop.databasePath() + QStringLiteral("-journal"), QByteArray());
    QVERIFY(QFile::setPermissions(shop.databasePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QFileDevice::Permissions mode = QFileInfo(shop.databasePath()).permissions();

    const ToolRun restored =
        runTool({QStringLiteral("--db"), shop.databasePath(), QStringLiteral("restore"), QFileInfo(copy).fileName()});
    QCOMPARE(restored.status, 0);
    QCOMPARE(contentsOf(shop.databasePath()), original);
    QCOMPARE(QFileInfo(shop.databasePath()).permissions(), mode);
    const QStringList kept =
        namesIn(shop.folder()).filter(QRegularExpression(QStringLiteral("^数据库-恢复前-\\d{8}-\\d{6}\\.mdb$")));
    QCOMPARE(kept.size(), 1);
    QVERIFY2(restored.out.contains(kept.first()), qPrintable(restored.out));
    QVERIFY(!QFileInfo::exists(shop.databasePath() + QStringLiteral("-journal")));
    QVERIFY(QFileInfo::exists(QDir(shop.folder()).filePath(kept.first()) + QStringLiteral("-journal")));
    QCOMPARE(contentsOf(QDir(shop.folder()).filePath(kept.first())), changed);
}

void BackupToolTest::refusalsChangeNothing() {
    TestShop shop;
    shop.addArticles(500);
    const QString copy = makeDayCopy(shop.databasePath(), QDate(2026, 12, 20));
    QFile damaged(copy);
    QVERIFY(damaged.open(QIODevice::ReadWrite));
    QVERIFY(damaged.seek(damaged.size() / 2));
    damaged.write(QByteArray(8192, '\x5a'));
    damaged.close();
    writeFile(shop.folder() + QStringLiteral("/not-a-database.mdb"), "hello");
    const QByteArray before = fileHash(shop.databasePath());
    const QStringList namesBefore = namesIn(shop.folder());

    const QList<QStringList> refused = {
        {QStringLiteral("restore"), copy},
        {QStringLiteral("restore"), shop.folder() + QStringLiteral("/not-a-database.mdb")},
        {QStringLiteral("restore"), shop.folder() + QStringLiteral("/missing.mdb")},
    };
    for (const QStringList& arguments : refused) {
        const ToolRun run = runTool(QStringList{QStringLiteral("--db"), shop.databasePath()} + arguments);
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.startsWith(QStringLiteral("错误: ")), qPrintable(run.err));
    }
    const ToolRun wrongUse = runTool({QStringLiteral("--db"), shop.databasePath(), QStringLiteral("restore")});
    QCOMPARE(wrongUse.status, 2);
    QVERIFY2(wrongUse.err.startsWith(QStringLiteral("用法: corvane-backup")), qPrintable(wrongUse.err));
    QCOMPARE(fileHash(shop.databasePath()), before);
    QCOMPARE(namesIn(shop.folder()), namesBefore);
}

void BackupToolTest::restoreIsRefusedWhileATillHoldsTheDatabase() {
    TestShop shop;
    shop.addArticle(1, QStringLiteral("糖"), 1);
    const QString copy = makeDayCopy(shop.databasePath(), QDate(2026, 12, 20));
    QProcess till;
    till.start(QCoreApplication::applicationDirPath() + QStringLiteral("/settlingloop"), {shop.folder()});
    QVERIFY2(till.waitForStarted(), qPrintable(till.errorString()));
    QByteArray output;
    QVERIFY(QTest::qWaitFor(
        [&] {
            output += till.readAllStandardOutput();
            return output.contains("settled\n");
        },
        30000));

    const ToolRun refused = runTool({QStringLiteral("--db"), shop.databasePath(), QStringLiteral("restore"), copy});
    QCOMPARE(refused.status, 1);
    QVERIFY2(refused.err.contains(QStringLiteral("收银程序正在使用数据库")), qPrintable(refused.err));
    QVERIFY(namesIn(shop.folder()).filter(QStringLiteral("恢复前")).isEmpty());

    till.kill();
    QVERIFY(till.waitForFinished(10000));
    QCOMPARE(runTool({QStringLiteral("--db"), shop.databasePath(), QStringLiteral("restore"), copy}).status, 0);
    QCOMPARE(namesIn(shop.folder()).filter(QRegularExpression(QStringLiteral("恢复前.*\\.mdb$"))).size(), 1);
}

// The tool in a program folder of its own, as the till's folder holds it.
void BackupToolTest::findsTheDatabaseThroughConfigIniWithoutWritingIt() {
    TestShop shop;
    const QString tool = shop.folder() + QStringLiteral("/corvane-backup");
    QVERIFY(QFile::copy(buildPath(QStringLiteral("corvane-backup")), tool));
    auto run = [&] {
        QProcess process;
        process.start(tool, {QStringLiteral("now")});
        return process.waitForFinished(60000) && process.exitCode() == 0;
    };
    QVERIFY(!QFileInfo::exists(shop.iniPath()));
    QVERIFY(run());
    QVERIFY(!QFileInfo::exists(shop.iniPath()));
    QVERIFY(QFileInfo::exists(dailyCopyPath(shop.databasePath(), QDate::currentDate())));

    QDir().mkpath(shop.folder() + QStringLiteral("/其他"));
    const QString other = shop.folder() + QStringLiteral("/其他/店.mdb");
    QVERIFY(QFile::copy(shop.databasePath(), other));
    const QByteArray ini =
        gbk(QStringLiteral("[系统设置]\r\n数据库路径=") + other + QStringLiteral("\r\n商店名称=\r\n"));
    writeFile(shop.iniPath(), ini);
    QVERIFY(run());
    QVERIFY(QFileInfo::exists(dailyCopyPath(other, QDate::currentDate())));
    QCOMPARE(fileBytes(shop.iniPath()), ini);
}

void BackupToolTest::restoreRemovesWhatKilledRestoresLeft() {
    TestShop shop;
    const QString copy = makeDayCopy(shop.databasePath(), QDate(2026, 12, 20));
    const QString dead = shop.databasePath() + QStringLiteral(".restoring-999999999");
    const QString running = shop.databasePath() + QStringLiteral(".restoring-") + QString::number(::getpid());
    for (const QString& path : {dead, running})
        QVERIFY(QFile::copy(shop.databasePath(), path));
    QCOMPARE(runTool({QStringLiteral("--db"), shop.databasePath(), QStringLiteral("restore"), copy}).status, 0);
    QVERIFY(!QFileInfo::exists(dead));
    QVERIFY(QFileInfo::exists(running));
    QCOMPARE(namesIn(shop.folder()).filter(QStringLiteral(".restoring-")).size(), 1);
}

// Two cashiers of the shop's group, each with umask 022, as the package sets the program folder
// up: the second replaces the first one's copy of the day. Users and group are bare numbers,
// so no account is made on the machine.
void BackupToolTest::twoCashiersOfOneGroupShareTheBackupFolder() {
    if (::geteuid() != 0)
        QSKIP("Runs the tool as two users of one group: run it as root.");
    if (!QFileInfo(QStringLiteral("/usr/bin/setpriv")).isExecutable())
        QSKIP("setpriv is missing.");
    const gid_t group = 64100;
    const uid_t cashiers[] = {64101, 64102};
    QTemporaryDir folder;
    QCOMPARE(::chown(QFile::encodeName(folder.path()).constData(), 0, group), 0);
    QCOMPARE(::chmod(QFile::encodeName(folder.path()).constData(), 02775), 0);
    const QString database = folder.filePath(QStringLiteral("数据库.mdb"));
    Store::createEmpty(database);
    QCOMPARE(::chown(QFile::encodeName(database).constData(), 0, group), 0);
    QCOMPARE(::chmod(QFile::encodeName(database).constData(), 0664), 0);
    const QString tool = folder.filePath(QStringLiteral("corvane-backup"));
    QVERIFY(QFile::copy(buildPath(QStringLiteral("corvane-backup")), tool));

    const QString copy = dailyCopyPath(database, QDate::currentDate());
    for (const uid_t cashier : cashiers) {
        QProcess process;
        process.start(QStringLiteral("setpriv"),
                      {QStringLiteral("--reuid=%1").arg(cashier), QStringLiteral("--regid=%1").arg(group),
                       QStringLiteral("--groups=%1").arg(group), QStringLiteral("--"), QStringLiteral("sh"),
                       QStringLiteral("-c"), QStringLiteral("umask 022 && exec \"$0\" now"), tool});
        QVERIFY(process.waitForFinished(60000));
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(copy).constData(), &status), 0);
        QCOMPARE(status.st_uid, cashier);
        QCOMPARE(status.st_gid, group);
        QCOMPARE(status.st_mode & 07777, mode_t(0664));
    }
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(backupFolderOf(database)).constData(), &status), 0);
    QCOMPARE(status.st_uid, cashiers[0]);
    QCOMPARE(status.st_gid, group);
    QCOMPARE(status.st_mode & 07777, mode_t(02775));
}

QTEST_GUILESS_MAIN(BackupToolTest)
#include "tst_backuptool.moc"
