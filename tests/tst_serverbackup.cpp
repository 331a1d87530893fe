// The day's dumps of a shop database on a PostgreSQL server: made by the till at the first
// start of a day, put back by pg_restore, and listed and made by corvane-backup. One
// throwaway cluster serves the whole executable.
#include "app/program.h"
#include "backup/backupfiles.h"
#include "backup/serverdump.h"
#include "store/serveraddress.h"
#include "store/store.h"
#include "support/backgroundrun.h"
#include "support/command.h"
#include "support/recordingplatform.h"
#include "support/scratchserver.h"
#include "support/textfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>

namespace {

// Null until initTestCase makes it, and still null when the driver or the client programs are
// missing, so a case looks at serverUnavailable before it touches this.
std::unique_ptr<ScratchServer> server;
// Empty means the server can be used; otherwise it holds the reason that the cases needing the
// server give when they skip.
QString serverUnavailable;
// Counted up for each database made, by ServerShop and by the restore case alike, so no two names
// meet on the shared cluster: shop_2 is followed by fresh_3.
int databases = 0;

// Sorted by name; a folder that does not exist gives an empty list.
QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Tells a file left alone from one replaced under the same name, which names and contents may not
// show. A path that cannot be read gives 0.
ino_t inodeOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// Every row of the shop's tables, as text, read through a connection of its own.
QString contentsOf(const QString& database) {
    // Qt keeps connections by name for the whole process, so each database gets a name of its own.
    const QString connection = QStringLiteral("contents-") + database;
    QString text;
    {
        // The inner block ends the life of db and of the queries before removeDatabase, which must
        // not run while any of them still uses the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setHostName(server->socketFolder());
        db.setUserName(QStringLiteral("postgres"));
        db.setDatabaseName(database);
        if (!db.open())
            return db.lastError().text();
        // The ORDER BY matters: PostgreSQL promises no row order without it, and a restored table
        // could then differ in text alone. Of 销售单 only the number of rows is compared.
        for (const char* statement : {"SELECT 商品编号, 商品名, 单价 FROM 商品 ORDER BY rowid",
                                      "SELECT 商品编号, 操作员, 数量 FROM 临时 ORDER BY rowid",
                                      "SELECT 日期, 销售额 FROM 业绩 ORDER BY 日期", "SELECT count(*) FROM 销售单"}) {
            QSqlQuery query(db);
            if (!query.exec(QString::fromUtf8(statement)))
                return query.lastError().text();
            while (query.next()) {
                // Each value ends with a bar and each row with a line break, so the first product
                // begins "7|可乐|".
                for (int column = 0; column < query.record().count(); ++column)
                    text += query.value(column).toString() + u'|';
                text += u'\n';
            }
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return text;
}

// A shop database on the scratch server with a few rows, and a till's program folder whose
// Config.ini names it.
class ServerShop {
public:
    // The order counts: the database must exist before Store::createEmpty is given its URI, and
    // the tables before the rows. A failure on the way ends the whole executable through qFatal.
    ServerShop() : m_database(QStringLiteral("shop_%1").arg(++databases)) {
        m_uri = server->createDatabase(m_database);
        if (m_uri.isEmpty())
            qFatal("cannot create a database on the scratch server");
        Store::createEmpty(m_uri);
        exec(QStringLiteral("INSERT INTO 商品 (商品编号, 商品名, 单价) VALUES (7, '可乐', 2.5), (12, '面包', 4)"));
        exec(QStringLiteral("INSERT INTO 临时 (商品编号, 操作员, 数量) VALUES (7, '二号机', 3)"));
        exec(QStringLiteral("INSERT INTO 业绩 (日期, 销售额) VALUES ('20261220', 12.5), ('20261221', 30)"));
        // The URI stands where a file path could stand, under 数据库路径; the till and the tool are
        // both led to the database by this entry.
        writeFile(iniPath(), gbk(QStringLiteral("[系统设置]\r\n数据库路径=") + m_uri +
                                 QStringLiteral("\r\n商店名称=小店\r\n附言=谢谢\r\n")));
    }

    // Goes through psql, apart from the program's own store. One call may hold several statements
    // parted by semicolons.
    void exec(const QString& sql) {
        if (!server->psql(m_database, sql))
            qFatal("psql failed: %s", qPrintable(sql));
    }
    QString database() const { return m_database; }
    QString uri() const { return m_uri; }
    QString folder() const { return m_dir.path(); }
    QString iniPath() const { return m_dir.filePath(QStringLiteral("Config.ini")); }
    // Only names the path. Nothing is created here, so a case can find out who makes the folder,
    // or put a file in its place.
    QString backupFolder() const { return m_dir.filePath(QStringLiteral("备份")); }
    // For shop_1 on 21 December 2026 this is shop_1-20261221.dump; with year, month and day in
    // that order, sorting by name sorts by day.
    QString dumpName(const QDate& day) const {
        return m_database + u'-' + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".dump");
    }

private:
    // Removes the program folder with the object, and with it Config.ini, the dumps and the copied
    // tool.
    QTemporaryDir m_dir;
    QString m_database;
    QString m_uri;
};

// The tool in the shop's program folder, as installed there: it finds the database through
// Config.ini and puts the dumps into 备份 of that folder.
CommandResult runTool(const ServerShop& shop, const QStringList& arguments) {
    // Copied at the first call for a shop and used again afterwards. QFile::copy keeps the
    // permissions, so the copy can be run.
    const QString tool = shop.folder() + QStringLiteral("/corvane-backup");
    if (!QFileInfo::exists(tool))
        QFile::copy(qEnvironmentVariable("CORVANE_BUILD_DIR") + QStringLiteral("/corvane-backup"), tool);
    return runCommand(tool, arguments);
}

QString text(const QByteArray& bytes) {
    return QString::fromUtf8(bytes);
}

// The months among the days first + 0 … first + count - 1.
int monthsAmong(const QDate& first, int count) {
    // Year and month make one number, so equal months of different years stay apart: December 2026
    // gives 24324, January 2027 gives 24325.
    QSet<int> months;
    for (int i = 0; i < count; ++i)
        months.insert(first.addDays(i).year() * 12 + first.addDays(i).month());
    return int(months.size());
}

} // namespace

class ServerBackupTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void theToolsConnectAsTheUriSays_data();
    void theToolsConnectAsTheUriSays();

    void theFirstStartOfADayDumpsTheDatabaseAndTheSecondDoesNot();
    void theDumpRestoresIntoAFreshDatabaseWithTheSameRows();
    void aDumpThatCannotBeWrittenIsToldAndTheTillGoesOn();
    void theToolListsAndMakesDumpsAndShowsTheRestoreCommand();
};

// The cases that need the server skip one by one: the connection's arguments need none.
void ServerBackupTest::initTestCase() {
    // Only notes the reason: a QSKIP here would skip every case, also those that compare arguments
    // alone. The server is started last, once the driver and both programs are known to be there.
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        serverUnavailable = QStringLiteral("Qt's PostgreSQL driver is not installed (Debian package libqt6sql6-psql)");
    } else if (!hasCommand(QStringLiteral("pg_dump")) || !hasCommand(QStringLiteral("pg_restore"))) {
        serverUnavailable = QStringLiteral("pg_dump or pg_restore is missing (Debian package postgresql-client)");
    } else {
        server = std::make_unique<ScratchServer>();
        if (!server->unavailable().isEmpty())
            serverUnavailable = QStringLiteral("no PostgreSQL server for the tests: ") + server->unavailable();
    }
}

void ServerBackupTest::cleanupTestCase() {
    // Ends the server while the application object still exists; left to itself, the global would
    // go only after main. Does nothing when no server was made.
    server.reset();
}

void ServerBackupTest::theToolsConnectAsTheUriSays_data() {
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("dumpName");
    // All four parts are given here; in the rows below, a part the URI lacks leaves its option
    // out.
    QTest::newRow("the URI's parts become -h -p -U -d")
        << QStringLiteral("postgresql://cashier@server:5433/shop")
        << QStringList{QStringLiteral("-h"), QStringLiteral("server"),  QStringLiteral("-p"), QStringLiteral("5433"),
                       QStringLiteral("-U"), QStringLiteral("cashier"), QStringLiteral("-d"), QStringLiteral("shop")}
        << QStringLiteral("shop.dump");
    // host, user and dbname from the query replace b, a and shop, and the dump is named after the
    // replaced database, other.
    QTest::newRow("options of the query win over the parts before them")
        << QStringLiteral("postgresql://a@b/shop?host=/run/postgresql&user=postgres&dbname=other")
        << QStringList{QStringLiteral("-h"), QStringLiteral("/run/postgresql"),
                       QStringLiteral("-U"), QStringLiteral("postgres"),
                       QStringLiteral("-d"), QStringLiteral("other")}
        << QStringLiteral("other.dump");
    QTest::newRow("other options go into a connection string, quoted")
        << QStringLiteral("postgresql://server/shop?sslmode=require&application_name=O'Brien%5C")
        << QStringList{QStringLiteral("-h"), QStringLiteral("server"), QStringLiteral("-d"),
                       QStringLiteral("dbname='shop' sslmode='require' application_name='O\\'Brien\\\\'")}
        << QStringLiteral("shop.dump");
    // With neither host nor database name in the URI, the dump falls back to the name 数据库.
    QTest::newRow("a service file names the database")
        << QStringLiteral("postgresql://?service=shop")
        << QStringList{QStringLiteral("-d"), QStringLiteral("service='shop'")} << QStringLiteral("数据库.dump");
    // %3D is an equals sign. PostgreSQL's programs take a -d value containing one for a connection
    // string, so the name is wrapped as dbname='a=b'; the file name keeps it plain.
    QTest::newRow("a name with = is never read as a connection string")
        << QStringLiteral("postgresql://server/a%3Db")
        << QStringList{QStringLiteral("-h"), QStringLiteral("server"), QStringLiteral("-d"),
                       QStringLiteral("dbname='a=b'")}
        << QStringLiteral("a=b.dump");
}

// The printed restore command, read back by a shell, gives the same arguments.
void ServerBackupTest::theToolsConnectAsTheUriSays() {
    QFETCH(QString, uri);
    QFETCH(QStringList, arguments);
    QFETCH(QString, dumpName);
    const ServerAddress address = parseServerUri(uri);
    QCOMPARE(connectionArguments(address), arguments);
    QCOMPARE(QFileInfo(dumpNamingPath(QStringLiteral("/opt/店"), address)).fileName(), dumpName);
    // An apostrophe, a space and a dollar sign: without proper quoting the shell would split this
    // path or put the home folder into it.
    const QString dump = QStringLiteral("/opt/店/it's 备份/$HOME.dump");
    const QString line = restoreCommandLine(address, dump);
    // With printf in front, pg_restore is only a word to print, not a program to run. printf
    // repeats its format for each argument, which gives one argument per line.
    const CommandResult read =
        runCommand(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("printf '%s\\n' ") + line});
    QCOMPARE(read.status, 0);
    QCOMPARE(QString::fromUtf8(read.output).split(u'\n', Qt::SkipEmptyParts),
             QStringList({QStringLiteral("pg_restore"), QStringLiteral("--clean"), QStringLiteral("--if-exists"),
                          QStringLiteral("--single-transaction")}) +
                 arguments + QStringList{dump});
}

void ServerBackupTest::theFirstStartOfADayDumpsTheDatabaseAndTheSecondDoesNot() {
    // Must come before the ServerShop, whose constructor uses the server at once.
    if (!serverUnavailable.isEmpty())
        QSKIP(qPrintable(serverUnavailable));
    ServerShop shop;
    const QDate monday(2026, 12, 21);
    const QString dump = QDir(shop.backupFolder()).filePath(shop.dumpName(monday));
    RecordingPlatform seams;
    // Set before the program starts, since the dump's name takes its day from this clock.
    seams.clock.time = QDateTime(monday, QTime(8, 0));
    {
        Program program(seams.platform, shop.folder());
        QVERIFY(program.start());
        // The backup runs in the background, so the case waits for its end. The count reaches 1 at
        // the second start too, where no dump is made; it tells that a run ended, not what it did.
        QTRY_COMPARE_WITH_TIMEOUT(program.backups().endedRuns(), 1, backgroundRunTimeout);
    }
    // The exact list also shows that no half-written file was left beside the dump.
    QCOMPARE(namesIn(shop.backupFolder()), QStringList{shop.dumpName(monday)});
    QCOMPARE(checkDump(dump), QStringLiteral("ok"));
    const ino_t firstWritten = inodeOf(dump);

    // Ten hours later on the same day, with a new Program as after closing and reopening the till.
    seams.clock.time = QDateTime(monday, QTime(18, 0));
    {
        Program program(seams.platform, shop.folder());
        QVERIFY(program.start());
        QTRY_COMPARE_WITH_TIMEOUT(program.backups().endedRuns(), 1, backgroundRunTimeout);
    }
    QCOMPARE(namesIn(shop.backupFolder()), QStringList{shop.dumpName(monday)});
    // The same inode means the morning's file is still there and was not written anew under its
    // name.
    QCOMPARE(inodeOf(dump), firstWritten);
    // The recording platform served both starts, so this covers the messages of both.
    QCOMPARE(seams.dialogs.messageTexts(), QStringList());
    QVERIFY(seams.exit.statuses.isEmpty());
}

void ServerBackupTest::theDumpRestoresIntoAFreshDatabaseWithTheSameRows() {
    if (!serverUnavailable.isEmpty())
        QSKIP(qPrintable(serverUnavailable));
    ServerShop shop;
    const QString original = contentsOf(shop.database());
    // contentsOf returns an error as text, and two equal errors would compare as equal contents; a
    // known product proves that rows were read.
    QVERIFY2(original.contains(QStringLiteral("面包")), qPrintable(original));
    // An option beyond the host and the user takes pg_dump's connection string.
    const QString dump =
        makeDayDump(shop.uri() + QStringLiteral("&sslmode=disable"), shop.folder(), QDate(2026, 12, 22));
    // The added connection option does not touch the name, which still comes from the database and
    // the day.
    QCOMPARE(QFileInfo(dump).fileName(), shop.dumpName(QDate(2026, 12, 22)));
    QVERIFY(namesIn(shop.backupFolder()).filter(QStringLiteral(".partial-")).isEmpty());

    const QString fresh = QStringLiteral("fresh_%1").arg(++databases);
    QVERIFY(!server->createDatabase(fresh).isEmpty());
    // The target is empty, so nothing has to be dropped first. With --exit-on-error the first
    // failing statement ends the restore instead of being passed over.
    const CommandResult restored =
        runCommand(QStringLiteral("pg_restore"),
                   {QStringLiteral("--exit-on-error"), QStringLiteral("-h"), server->socketFolder(),
                    QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-d"), fresh, dump});
    QVERIFY2(restored.status == 0, restored.all().constData());
    QCOMPARE(contentsOf(fresh), original);
}

// 备份 is taken by a file: no folder, no dump. The message waits for an idle till.
void ServerBackupTest::aDumpThatCannotBeWrittenIsToldAndTheTillGoesOn() {
    if (!serverUnavailable.isEmpty())
        QSKIP(qPrintable(serverUnavailable));
    ServerShop shop;
    // Put there before the start, as the dump is made in the run that follows it.
    writeFile(shop.backupFolder(), "not a folder");
    RecordingPlatform seams;
    Program program(seams.platform, shop.folder());
    QVERIFY(program.start());
    // A failed run counts as ended too. The message may come later, hence the second wait.
    QTRY_COMPARE_WITH_TIMEOUT(program.backups().endedRuns(), 1, backgroundRunTimeout);
    QTRY_COMPARE(seams.dialogs.messageTexts().size(), 1);
    const QString message = seams.dialogs.messageTexts().first();
    QVERIFY2(message.startsWith(QStringLiteral("今天的数据库备份没有完成")) && message.contains(shop.backupFolder()),
             qPrintable(message));
    QVERIFY(seams.exit.statuses.isEmpty());
    QVERIFY(program.main().isVisible());
    // The file in the way was neither replaced nor removed.
    QCOMPARE(fileBytes(shop.backupFolder()), QByteArray("not a folder"));
}

void ServerBackupTest::theToolListsAndMakesDumpsAndShowsTheRestoreCommand() {
    if (!serverUnavailable.isEmpty())
        QSKIP(qPrintable(serverUnavailable));
    if (qEnvironmentVariableIsEmpty("CORVANE_BUILD_DIR"))
        QSKIP("CORVANE_BUILD_DIR is not set; run through ctest");
    ServerShop shop;
    const QByteArray config = fileBytes(shop.iniPath());
    // The tool is a process of its own and knows nothing of a recorded clock, so the days are
    // counted from the real date.
    const QDate today = QDate::currentDate();
    // Forty earlier days of dumps that pg_restore cannot read, and files the till never names.
    QDir().mkpath(shop.backupFolder());
    for (int age = 1; age <= 40; ++age)
        writeFile(QDir(shop.backupFolder()).filePath(shop.dumpName(today.addDays(-age))), "no archive");
    // Each misses the pattern in one place: another database's name, another ending, and something
    // after the ending.
    const QStringList foreign = {QStringLiteral("other-20200101.dump"),
                                 shop.database() + QStringLiteral("-20200101.mdb"),
                                 shop.database() + QStringLiteral("-20200101.dump.bak")};
    for (const QString& name : foreign)
        writeFile(QDir(shop.backupFolder()).filePath(name), "someone else's");

    const CommandResult made = runTool(shop, {QStringLiteral("now")});
    QVERIFY2(made.status == 0, made.all().constData());
    const QString dump = QDir(shop.backupFolder()).filePath(shop.dumpName(today));
    QVERIFY2(text(made.output).contains(dump), made.all().constData());
    // The 30 newest and the first of each month among the older ones stay.
    const QStringList names = namesIn(shop.backupFolder());
    for (const QString& name : foreign)
        QVERIFY2(names.contains(name), qPrintable(name));
    // With today's there are 41 dumps, aged 0 to 40 days. Ages 0 to 29 stay; the 11 days from 40
    // to 30 days ago keep one for each month they touch. On 21 December 2026 these are 11 to 21
    // November, so 31 stay; on 5 January 2027 they run from 26 November to 6 December, so 32 stay.
    QCOMPARE(names.size() - foreign.size(), 30 + monthsAmong(today.addDays(-40), 11));
    // Age 29 is the oldest of the 30 newest, the edge where an error by one would show.
    QVERIFY(names.contains(shop.dumpName(today.addDays(-29))));

    const CommandResult listed = runTool(shop, {QStringLiteral("list")});
    QVERIFY2(listed.status == 0, listed.all().constData());
    const QString listing = text(listed.output);
    QVERIFY2(listing.contains(QStringLiteral("完好  ") + shop.dumpName(today)), qPrintable(listing));
    QVERIFY2(listing.contains(today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("  ")),
             qPrintable(listing));
    // Yesterday's dump is among the 30 newest, so it outlived the clearing and is listed though
    // pg_restore cannot read it.
    QVERIFY2(listing.contains(QStringLiteral("损坏  ") + shop.dumpName(today.addDays(-1))), qPrintable(listing));
    QVERIFY2(!listing.contains(QStringLiteral("other-")), qPrintable(listing));

    // restore changes nothing and names the command; run, that command puts the rows back.
    const QString original = contentsOf(shop.database());
    // A dump that cannot be read gets no command, only an error and status 1.
    const CommandResult refusedDump = runTool(shop, {QStringLiteral("restore"), shop.dumpName(today.addDays(-1))});
    QCOMPARE(refusedDump.status, 1);
    QVERIFY2(text(refusedDump.errors).startsWith(QStringLiteral("错误: ")), refusedDump.all().constData());
    const CommandResult shown = runTool(shop, {QStringLiteral("restore"), shop.dumpName(today)});
    QVERIFY2(shown.status == 0, shown.all().constData());
    // Trimmed first, so that the last piece is the command and not the empty rest after the final
    // line break.
    const QStringList lines = text(shown.output).trimmed().split(u'\n');
    // The space after the name keeps shop_1 from matching shop_12, and shows that another
    // argument, the dump, follows.
    QVERIFY2(lines.last().startsWith(QStringLiteral("pg_restore --clean --if-exists --single-transaction ")) &&
                 lines.last().contains(QStringLiteral("-d ") + shop.database() + u' '),
             qPrintable(lines.last()));
    QCOMPARE(contentsOf(shop.database()), original);
    shop.exec(QStringLiteral("DELETE FROM 商品; UPDATE 业绩 SET 销售额 = 0"));
    // Makes sure the damage can be seen; otherwise the last comparison would hold even if the
    // restore did nothing.
    QVERIFY(contentsOf(shop.database()) != original);
    // Run against the damaged database with its tables still in place: --clean drops them before
    // they are made again, and --single-transaction makes it all or nothing.
    const CommandResult administrator = runCommand(QStringLiteral("sh"), {QStringLiteral("-c"), lines.last()});
    QVERIFY2(administrator.status == 0, administrator.all().constData());
    QCOMPARE(contentsOf(shop.database()), original);
    QCOMPARE(fileBytes(shop.iniPath()), config);
}

QTEST_MAIN(ServerBackupTest)
#include "tst_serverbackup.moc"
