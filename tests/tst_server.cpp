// The shop database on a PostgreSQL server: the store's work on both engines, start-up
// refusals that name the server, tills settling at the same moment, and a server that goes
// away in the middle of a sale. One throwaway cluster serves the whole executable.
#include "app/program.h"
#include "catalogue/addgood.h"
#include "core/failure.h"
#include "store/serveraddress.h"
#include "store/store.h"
#include "support/command.h"
#include "support/queryrows.h"
#include "support/recordingplatform.h"
#include "support/scratchserver.h"
#include "support/textfiles.h"
#include "support/windowcontrols.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QUrl>
#include <QUuid>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include <cstdio>
#include <unistd.h>

namespace {

enum class Engine { Sqlite, Postgres };

std::unique_ptr<ScratchServer> server;
int databases = 0;

// A fresh empty shop on one engine, with a side connection for arranging and reading rows.
class EngineShop {
public:
    explicit EngineShop(Engine engine) : m_connection(QUuid::createUuid().toString()) {
        if (engine == Engine::Sqlite) {
            m_location = m_dir.filePath(QStringLiteral("数据库.mdb"));
        } else {
            m_database = QStringLiteral("shop_%1").arg(++databases);
            m_location = server->createDatabase(m_database);
            if (m_location.isEmpty())
                qFatal("cannot create a database on the scratch server");
        }
        Store::createEmpty(m_location);
    }
    ~EngineShop() { QSqlDatabase::removeDatabase(m_connection); }

    QString location() const { return m_location; }
    QString folder() const { return m_dir.path(); }
    QString database() const { return m_database; }

    QList<QVariantList> rows(const QString& sql, const QVariantList& values = {}) {
        const QList<QVariantList> out = queryRows(connect(), sql, values);
        QSqlDatabase::database(m_connection, false).close();
        return out;
    }
    void exec(const QString& sql, const QVariantList& values = {}) { rows(sql, values); }
    QVariant value(const QString& sql) {
        const QList<QVariantList> result = rows(sql);
        return result.isEmpty() ? QVariant() : result.first().value(0);
    }

private:
    // A new connection each time, so that one survives the server's restart.
    QSqlDatabase connect() {
        QSqlDatabase db =
            QSqlDatabase::contains(m_connection)
                ? QSqlDatabase::database(m_connection, false)
                : QSqlDatabase::addDatabase(m_database.isEmpty() ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"),
                                            m_connection);
        if (m_database.isEmpty()) {
            db.setDatabaseName(m_location);
        } else {
            db.setHostName(server->socketFolder());
            db.setUserName(QStringLiteral("postgres"));
            db.setDatabaseName(m_database);
        }
        if (!db.open())
            qFatal("side connection: %s", qPrintable(db.lastError().text()));
        return db;
    }

    QTemporaryDir m_dir;
    QString m_connection;
    QString m_database;
    QString m_location;
};

// Config.ini of a till's program folder naming the database, with more lines after it.
void writeConfig(const QString& folder, const QString& database, const QString& moreLines = QString()) {
    // 数据库路径, 商店名称 and 附言 given, so that the till writes nothing back.
    const QString text = QStringLiteral("[系统设置]\r\n数据库路径=") + database +
                         QStringLiteral("\r\n商店名称=小店\r\n附言=谢谢\r\n") + moreLines;
    writeFile(folder + QStringLiteral("/Config.ini"), gbk(text));
}

QString till() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/settlingloop");
}

SaleRecord oneUnitSale(const QString& operatorName, double number, double price) {
    SaleRecord sale;
    sale.time = QDateTime(QDate(2026, 1, 5), QTime(9, 5, 3));
    sale.dayKey = QStringLiteral("20260105");
    sale.operatorName = operatorName;
    sale.goodsTotal = price;
    sale.cash = price;
    sale.lines = {{number, QStringLiteral("可乐"), 1, price}};
    return sale;
}

} // namespace

class ServerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void scanPathSeesTheFirstArticleAndOnlyTheOperatorsLines_data() { engines(); }
    void scanPathSeesTheFirstArticleAndOnlyTheOperatorsLines();
    void takingsAreCreatedOnceThenAddedTo_data() { engines(); }
    void takingsAreCreatedOnceThenAddedTo();
    void theDaysRowIsCreatedOnceWhenTwoTillsCreateItAtOnce();
    void salesAreNumberedSettledAndDropped_data() { engines(); }
    void salesAreNumberedSettledAndDropped();
    void valuesNeverChangeAStatement_data() { engines(); }
    void valuesNeverChangeAStatement();
    void theGoodsToolsReadAndImport_data() { engines(); }
    void theGoodsToolsReadAndImport();
    void readOnlyAccessWritesNothing_data() { engines(); }
    void readOnlyAccessWritesNothing();
    void aDatabaseWithoutTheShopTablesIsRefused_data() { engines(); }
    void aDatabaseWithoutTheShopTablesIsRefused();
    void aFailedStatementShowsItsOperationAndLogsItsText_data() { engines(); }
    void aFailedStatementShowsItsOperationAndLogsItsText();

    void startUpRefusesAndNamesTheServer_data();
    void startUpRefusesAndNamesTheServer();
    void thePasswordComesFromThePasswordFile_data();
    void thePasswordComesFromThePasswordFile();
    void newdbMakesTheTablesOnceOnAServer();
    void aServerDatabaseWithoutTheJournalIsGivenIt();
    void theTillsOperatorComesFromConfig_data();
    void theTillsOperatorComesFromConfig();
    void theTotalsAndTheToolsWorkOnTheServer();
    void eightTillsSettlingAtOnceLoseNothing();
    void aServerStoppedInTheMiddleOfASaleLeavesNothingHalfWritten();
    void heldSalesAreHeldAndRecalledWholeOnEveryTill_data() { engines(); }
    void heldSalesAreHeldAndRecalledWholeOnEveryTill();
    void twoTillsRecallingOneHeldSaleAtOnceGetItOnce();
    void returnsTakeWhatTheySawOnceAndSettleIntoTheirDay_data() { engines(); }
    void returnsTakeWhatTheySawOnceAndSettleIntoTheirDay();
    void twoTillsReturningOneLineAtOnceReturnItOnce();

private:
    static void engines();
};

void ServerTest::initTestCase() {
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        QSKIP("Qt's PostgreSQL driver is not installed (Debian package libqt6sql6-psql)");
    server = std::make_unique<ScratchServer>();
    if (!server->unavailable().isEmpty())
        QSKIP(qPrintable(QStringLiteral("no PostgreSQL server for the tests: ") + server->unavailable()));
    QVERIFY(server->addRoleWithPassword(QStringLiteral("cashier"), QStringLiteral("right-one")));
}

void ServerTest::cleanupTestCase() {
    server.reset();
}

void ServerTest::engines() {
    QTest::addColumn<Engine>("engine");
    QTest::newRow("on SQLite") << Engine::Sqlite;
    QTest::newRow("on PostgreSQL") << Engine::Postgres;
}

void ServerTest::scanPathSeesTheFirstArticleAndOnlyTheOperatorsLines() {
    QFETCH(Engine, engine);
    EngineShop shop(engine);
    shop.exec(QStringLiteral("INSERT INTO 商品 (商品编号, 商品名, 单价) VALUES (3, '第一', 1), (3, '第二', 2), (4, "
                             "'面包', 4)"));
    shop.exec(QStringLiteral("INSERT INTO 临时 (商品编号, 操作员, 数量) VALUES (3, 'Other', 5)"));
    Store store;
    store.open(shop.location());
    QCOMPARE(store.findArticle(3)->name, QStringLiteral("第一"));
    QVERIFY(!store.findArticle(5).has_value());
    QVERIFY(!store.findPendingLine(3, QStringLiteral("Default")).has_value());
    store.insertPendingLine(3, QStringLiteral("Default"));
    store.countUpPendingLine(*store.findPendingLine(3, QStringLiteral("Default")));
    store.insertPendingLine(4, QStringLiteral("Default"));
    store.insertPendingLine(9, QStringLiteral("Default"));
    const QList<PendingLine> lines = store.pendingLines(QStringLiteral("Default"));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0).quantity, 2.0);
    QCOMPARE(lines.at(0).article->price, 1.0);
    QCOMPARE(lines.at(1).article->name, QStringLiteral("面包"));
    QVERIFY(!lines.at(2).article.has_value());
    QVERIFY(store.updateArticle(3, QStringLiteral("改"), 9));
    QCOMPARE(shop.rows(QStringLiteral("SELECT 商品名, 单价 FROM 商品 WHERE 商品编号 = 3 ORDER BY rowid")),
             QList<QVariantList>({{QStringLiteral("改"), 9.0}, {QStringLiteral("第二"), 2.0}}));
    store.deletePendingLines(QStringLiteral("Default"));
    QCOMPARE(store.pendingLineCount(QStringLiteral("Default")), 0);
    QCOMPARE(shop.rows(QStringLiteral("SELECT 操作员, 数量 FROM 临时")),
             QList<QVariantList>({{QStringLiteral("Other"), 5}}));
}

void ServerTest::takingsAreCreatedOnceThenAddedTo() {
    QFETCH(Engine, engine);
    EngineShop shop(engine);
    Store store;
    store.open(shop.location());
    store.addTakings(QStringLiteral("20260105"), 12.5);
    store.addTakings(QStringLiteral("20260105"), 7.25);
    store.addTakings(QStringLiteral("20260106"), 1);
    store.addTakings(QStringLiteral("20250106"), 100);
    QCOMPARE(shop.rows(QStringLiteral("SELECT 日期, 销售额 FROM 业绩 ORDER BY rowid")),
             QList<QVariantList>({{QStringLiteral("20260105"), 19.75},
                                  {QStringLiteral("20260106"), 1.0},
                                  {QStringLiteral("20250106"), 100.0}}));
    QCOMPARE(store.firstTakingsOf(QStringLiteral("20260105")), std::optional<double>(19.75));
    QCOMPARE(store.takingsSumLike(QStringLiteral("202601%")), 20.75);
    QCOMPARE(store.takingsSumAll(), 120.75);
}

// Another till is creating the day's row and has not committed yet: this till's settlement
// finds no row, waits for the other's creation, then adds to that row instead of making a
// second one.
void ServerTest::theDaysRowIsCreatedOnceWhenTwoTillsCreateItAtOnce() {
    EngineShop shop(Engine::Postgres);
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("other-till"));
        other.setHostName(server->socketFolder());
        other.setUserName(QStringLiteral("postgres"));
        other.setDatabaseName(shop.database());
        QVERIFY2(other.open(), qPrintable(other.lastError().text()));
        QVERIFY(other.transaction());
        std::thread till;
        QString failed;
        // A failed check returns early: the other till gives up, and this one ends its wait.
        const auto finish = qScopeGuard([&] {
            if (other.isOpen())
                other.rollback();
            if (till.joinable())
                till.join();
        });
        {
            QSqlQuery query(other);
            QVERIFY(query.exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('业绩' || '20260105'))")));
            QVERIFY(query.exec(QStringLiteral("INSERT INTO 业绩 (日期, 销售额) VALUES ('20260105', 5)")));
            till = std::thread([&] {
                try {
                    Store store;
                    store.open(shop.location());
                    store.addTakings(QStringLiteral("20260105"), 2);
                } catch (const Failure& failure) {
                    failed = failure.message();
                }
            });
            QTRY_VERIFY_WITH_TIMEOUT(
                shop.value(QStringLiteral("SELECT count(*) FROM pg_locks WHERE NOT granted")).toInt() == 1, 10000);
        }
        QVERIFY(other.commit());
        till.join();
        QCOMPARE(failed, QString());
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other-till"));
    QCOMPARE(shop.rows(QStringLiteral("SELECT 日期, 销售额 FROM 业绩")),
             QList<QVariantList>({{QStringLiteral("20260105"), 7.0}}));
}

void ServerTest::salesAreNumberedSettledAndDropped() {
    QFETCH(Engine, engine);
    EngineShop shop(engine);
    Store store;
    store.open(shop.location());
    QCOMPARE(store.journalState(), JournalState::Present);
    store.insertPendingLine(7, QStringLiteral("Default"));
    store.insertPendingLine(7, QStringLiteral("Other"));
    const int first = store.beginSale(oneUnitSale(QStringLiteral("Default"), 7, 2.5));
    const int second = store.beginSale(oneUnitSale(QStringLiteral("Other"), 7, 2.5));
    QCOMPARE(QList<int>({first, second}), QList<int>({1, 2}));
    QCOMPARE(store.salesBeingPrinted(QStringLiteral("Default")).size(), 1);
    QCOMPARE(store.salesBeingPrinted(QStringLiteral("Other")).first().number, second);
    store.settleSale(first, QStringLiteral("job-1"), QString());
    store.dropSale(second, QStringLiteral("没有送到打印机"));
    QVERIFY_THROWS_EXCEPTION(Failure, store.settleSale(second, QString(), QString()));
    QCOMPARE(store.firstTakingsOf(QStringLiteral("20260105")), std::optional<double>(2.5));
    QCOMPARE(store.pendingLineCount(QStringLiteral("Default")), 0);
    QCOMPARE(store.pendingLineCount(QStringLiteral("Other")), 1);
    QCOMPARE(store.lastSettledSaleNumber(), std::optional<int>(1));
    const QList<SaleRecord> sales = store.salesOfDays(QStringLiteral("20260101"), QStringLiteral("20260131"));
    QCOMPARE(sales.size(), 2);
    QCOMPARE(sales.at(0).state, SaleState::Settled);
    QCOMPARE(sales.at(0).lines, oneUnitSale(QStringLiteral("Default"), 7, 2.5).lines);
    QCOMPARE(sales.at(1).state, SaleState::Dropped);
    QCOMPARE(store.firstJournalDay(), std::optional<QString>(QStringLiteral("20260105")));
}

void ServerTest::valuesNeverChangeAStatement() {
    QFETCH(Engine, engine);
    EngineShop shop(engine);
    Store store;
    store.open(shop.location());
    const QString name = QStringLiteral("O'Brien \"特价\" 100% ; DROP TABLE 商品; --\\");
    store.insertArticle({5, name, 1.5});
    QCOMPARE(store.findArticle(5)->name, name);
    QCOMPARE(store.articlesNamedLike(QStringLiteral("%'%")).size(), 1);
    QCOMPARE(store.articlesNamedLike(QStringLiteral("%DROP%")).size(), 1);
    const QString operatorName = QStringLiteral("x' OR '1'='1");
    store.insertPendingLine(5, QStringLiteral("Default"));
    store.deletePendingLines(operatorName);
    QCOMPARE(store.pendingLineCount(QStringLiteral("Default")), 1);
}

void ServerTest::theGoodsToolsReadAndImport() {
    QFETCH(Engine, engine);
    EngineShop shop(engine);
    Store store;
    store.open(shop.location());
    for (int number = 1; number <= 12000; number += 2000)
        store.insertArticle({double(number), QStringLiteral("商品%1").arg(number), 1.5});
    store.beginImport();
    for (int number = 2; number <= 12002; ++number)
        store.addImportedArticle({double(number), QStringLiteral("新"), 2});
    QVERIFY(store.replaceImportedArticle({1, QStringLiteral("改名"), 3}));
    QVERIFY(!store.replaceImportedArticle({-1, QStringLiteral("无"), 3}));
    store.commitImport();
    QCOMPARE(store.articleCount(), qint64(6 + 12001));
    QList<double> visited;
    store.forEachArticle([&](const Article& article) { visited.append(article.number); });
    QCOMPARE(visited.size(), 6 + 12001);
    QCOMPARE(visited.first(), 1.0);
    QCOMPARE(visited.last(), 12002.0);
    // More numbers than articles reads the whole catalogue; fewer looks each one up.
    std::vector<double> many;
    for (int number = -20000; number <= 0; ++number)
        many.push_back(number);
    many.push_back(5);
    QCOMPARE(store.existingGoodsNumbers(many), std::vector<double>({5}));
    QCOMPARE(store.existingGoodsNumbers({1, 12002, 20000}), std::vector<double>({1, 12002}));
    store.beginImport();
    store.addImportedArticle({77777, QStringLiteral("不留"), 1});
    store.rollbackImport();
    QVERIFY(!store.findArticle(77777).has_value());
    QCOMPARE(store.findArticle(1)->name, QStringLiteral("改名"));
}

void ServerTest::readOnlyAccessWritesNothing() {
    QFETCH(Engine, engine);
    EngineShop shop(engine);
    shop.exec(QStringLiteral("INSERT INTO 业绩 (日期, 销售额) VALUES ('20260105', 4)"));
    Store store;
    store.open(shop.location(), Store::Access::ReadOnly);
    QCOMPARE(store.takingsSumAll(), 4.0);
    QVERIFY_THROWS_EXCEPTION(Failure, store.addTakings(QStringLiteral("20260105"), 1));
    QVERIFY_THROWS_EXCEPTION(Failure, store.insertArticle({1, QStringLiteral("x"), 1}));
    QCOMPARE(shop.value(QStringLiteral("SELECT sum(销售额) FROM 业绩")).toDouble(), 4.0);
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 商品")).toInt(), 0);
}

void ServerTest::aDatabaseWithoutTheShopTablesIsRefused() {
    QFETCH(Engine, engine);
    EngineShop shop(engine);
    shop.exec(QStringLiteral("DROP TABLE 业绩"));
    Store store;
    try {
        store.open(shop.location());
        QFAIL("the database without 业绩 was opened");
    } catch (const Failure& failure) {
        QVERIFY2(failure.message().startsWith(QStringLiteral("无法打开数据库, 这不是本店的数据库: ") + shop.location()),
                 qPrintable(failure.message()));
        QVERIFY2(failure.message().contains(QStringLiteral("业绩")), qPrintable(failure.message()));
    }
    QVERIFY(!store.isOpen());
}

void ServerTest::startUpRefusesAndNamesTheServer_data() {
    QTest::addColumn<QString>("database");
    QTest::addColumn<QStringList>("inMessage");
    const QString socket = server->socketFolder();
    const QString noTables = server->createDatabase(QStringLiteral("no_tables"));
    QTest::newRow("a password in the user part is refused and never shown")
        << QStringLiteral("postgresql://postgres:secret@localhost/shop")
        << QStringList{QStringLiteral("postgresql://postgres@localhost/shop"), QStringLiteral("不能写密码"),
                       QStringLiteral(".pgpass")};
    QTest::newRow("a password option is refused")
        << QStringLiteral("postgres:///shop?host=%1&password=secret").arg(socket)
        << QStringList{QStringLiteral("不能写密码")};
    QTest::newRow("a password option with its name percent-encoded is refused")
        << QStringLiteral("postgres:///shop?pass%77ord=secret&host=%1").arg(socket)
        << QStringList{QStringLiteral("postgres:///shop?host=") + socket, QStringLiteral("不能写密码")};
    QTest::newRow("a server that is not there is named with the reason")
        << QStringLiteral("postgresql:///shop?host=%1/gone&user=postgres").arg(socket)
        << QStringList{QStringLiteral("无法连接数据库服务器: postgresql:///shop?host=%1/gone").arg(socket),
                       QStringLiteral("No such file or directory")};
    QTest::newRow("a database that does not exist is named with the reason")
        << server->uri(QStringLiteral("nowhere"))
        << QStringList{QStringLiteral("无法连接数据库服务器: ") + server->uri(QStringLiteral("nowhere")),
                       QStringLiteral("database \"nowhere\" does not exist")};
    QTest::newRow("a user the server does not know is named with the reason")
        << QStringLiteral("postgresql://stranger@/shop_1?host=%1").arg(socket)
        << QStringList{QStringLiteral("postgresql://stranger@/shop_1"), QStringLiteral("role \"stranger\"")};
    QTest::newRow("a database without the shop's tables is named")
        << noTables << QStringList{QStringLiteral("这不是本店的数据库: ") + noTables};
    QTest::newRow("a URI that cannot be read is refused")
        << QStringLiteral("postgresql://[::1/shop")
        << QStringList{QStringLiteral("无法打开数据库服务器: postgresql://[::1/shop"),
                       QStringLiteral("不是有效的 PostgreSQL 地址")};
}

// The till ends as it does for a bad file: the message box, then exit status 1.
void ServerTest::startUpRefusesAndNamesTheServer() {
    QFETCH(QString, database);
    QFETCH(QStringList, inMessage);
    QTemporaryDir folder;
    writeConfig(folder.path(), database);
    RecordingPlatform seams;
    {
        Program program(seams.platform, folder.path());
        QVERIFY(!program.start());
    }
    QCOMPARE(seams.exit.statuses, QList<int>({1}));
    QCOMPARE(seams.dialogs.messageTexts().size(), 1);
    const QString message = seams.dialogs.messageTexts().first();
    for (const QString& part : inMessage)
        QVERIFY2(message.contains(part), qPrintable(message));
    QVERIFY2(!message.contains(QStringLiteral("secret")), qPrintable(message));
}

void ServerTest::thePasswordComesFromThePasswordFile_data() {
    QTest::addColumn<QByteArray>("passwordFile");
    QTest::addColumn<QString>("inMessage");
    QTest::newRow("the right password in the file opens the shop")
        << QByteArray("*:*:*:cashier:right-one\n") << QString();
    QTest::newRow("a wrong password is named as the reason and never shown")
        << QByteArray("*:*:*:cashier:wrong-one\n")
        << QStringLiteral("password authentication failed for user \"cashier\"");
    QTest::newRow("no password for the role is named as the reason")
        << QByteArray("*:*:*:someone-else:right-one\n") << QStringLiteral("no password supplied");
}

// The password file stands in for the till user's ~/.pgpass (libpq reads PGPASSFILE first).
void ServerTest::thePasswordComesFromThePasswordFile() {
    QFETCH(QByteArray, passwordFile);
    QFETCH(QString, inMessage);
    EngineShop shop(Engine::Postgres);
    const QString database = QUrl(shop.location()).path().mid(1);
    QVERIFY(server->psql(database, QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO cashier")));
    QTemporaryDir folder;
    const QString uri = QStringLiteral("postgresql://cashier@/%1?host=%2").arg(database, server->socketFolder());
    writeConfig(folder.path(), uri);
    const QString pgpass = folder.filePath(QStringLiteral("pgpass"));
    writeFile(pgpass, passwordFile);
    QVERIFY(QFile::setPermissions(pgpass, QFile::ReadOwner | QFile::WriteOwner));
    qputenv("PGPASSFILE", QFile::encodeName(pgpass));
    RecordingPlatform seams;
    bool started = false;
    {
        Program program(seams.platform, folder.path());
        started = program.start();
    }
    qunsetenv("PGPASSFILE");
    const QString message = seams.dialogs.messageTexts().join(u'\n');
    if (inMessage.isEmpty()) {
        QVERIFY2(started, qPrintable(message));
        return;
    }
    QVERIFY(!started);
    QCOMPARE(seams.exit.statuses, QList<int>({1}));
    QVERIFY2(message.startsWith(QStringLiteral("无法连接数据库服务器: ") + uri), qPrintable(message));
    QVERIFY2(message.contains(inMessage), qPrintable(message));
    QVERIFY2(!message.contains(QStringLiteral("right-one")) && !message.contains(QStringLiteral("wrong-one")),
             qPrintable(message));
}

void ServerTest::newdbMakesTheTablesOnceOnAServer() {
    const QString newdb = qEnvironmentVariable("CORVANE_BUILD_DIR") + QStringLiteral("/corvane-newdb");
    const QString uri = server->createDatabase(QStringLiteral("newdb"));
    QCOMPARE(runCommand(newdb, {uri}).status, 0);
    const CommandResult again = runCommand(newdb, {uri});
    QCOMPARE(again.status, 1);
    QVERIFY2(QString::fromLocal8Bit(again.errors).contains(QStringLiteral("数据库中已经有本店的表")),
             again.errors.constData());
    QCOMPARE(runCommand(newdb, {QStringLiteral("--if-missing"), uri}).status, 0);
    Store store;
    store.open(uri);
    QCOMPARE(store.journalState(), JournalState::Present);
    store.insertArticle({1, QStringLiteral("可乐"), 2.5});
    QCOMPARE(store.findArticle(1)->price, 2.5);
}

// A shop's tables made before the journal existed, with only the row identity the store needs.
void ServerTest::aServerDatabaseWithoutTheJournalIsGivenIt() {
    const QString uri = server->createDatabase(QStringLiteral("old_shop"));
    const QString rowId = QStringLiteral("rowid BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY, ");
    QVERIFY(server->psql(QStringLiteral("old_shop"),
                         QStringLiteral("CREATE TABLE 商品 (") + rowId +
                             QStringLiteral("商品编号 DOUBLE PRECISION, 商品名 TEXT, 单价 DOUBLE PRECISION); "
                                            "CREATE TABLE 临时 (") +
                             rowId +
                             QStringLiteral("商品编号 DOUBLE PRECISION, 操作员 TEXT, 数量 INTEGER); "
                                            "CREATE TABLE 业绩 (") +
                             rowId + QStringLiteral("日期 TEXT, 销售额 DOUBLE PRECISION)")));
    {
        Store store;
        store.open(uri);
        QCOMPARE(store.journalState(), JournalState::Added);
        QVERIFY(store.heldSalesOn());
        store.insertPendingLine(7, QStringLiteral("Default"));
        QCOMPARE(store.beginSale(oneUnitSale(QStringLiteral("Default"), 7, 2.5)), 1);
    }
    Store again;
    again.open(uri);
    QCOMPARE(again.journalState(), JournalState::Present);
    QCOMPARE(again.salesBeingPrinted(QStringLiteral("Default")).size(), 1);
}

void ServerTest::theTillsOperatorComesFromConfig_data() {
    QTest::addColumn<QString>("configLine");
    QTest::addColumn<QString>("operatorName");
    QTest::newRow("操作员 names the till's operator")
        << QStringLiteral("操作员=一号机\r\n") << QStringLiteral("一号机");
    QTest::newRow("an empty 操作员 is Default") << QStringLiteral("操作员=\r\n") << QStringLiteral("Default");
    QTest::newRow("no 操作员 is Default") << QString() << QStringLiteral("Default");
}

// The till lists, counts up, prints and deletes only its operator's lines, and writes no
// 操作员 back.
void ServerTest::theTillsOperatorComesFromConfig() {
    QFETCH(QString, configLine);
    QFETCH(QString, operatorName);
    EngineShop shop(Engine::Postgres);
    shop.exec(QStringLiteral("INSERT INTO 商品 (商品编号, 商品名, 单价) VALUES (7, '可乐', 2.5)"));
    shop.exec(QStringLiteral("INSERT INTO 临时 (商品编号, 操作员, 数量) VALUES (7, '二号机', 3), (7, '三号机', 1)"));
    QTemporaryDir folder;
    writeConfig(folder.path(), shop.location(), configLine);
    const QByteArray config = fileBytes(folder.filePath(QStringLiteral("Config.ini")));
    RecordingPlatform seams;
    Program program(seams.platform, folder.path());
    QVERIFY(program.start());
    const TerminalControls ui(program.main());
    ui.Text1->setText(QStringLiteral("7"));
    QTest::keyClick(ui.Text1, Qt::Key_Return);
    QCOMPARE(ui.TotMoney->text(), QStringLiteral("2.50"));
    const QList<QVariantList> others{{QStringLiteral("二号机"), 3}, {QStringLiteral("三号机"), 1}};
    QCOMPARE(shop.rows(QStringLiteral("SELECT 操作员, 数量 FROM 临时 ORDER BY rowid")),
             others + QList<QVariantList>({{operatorName, 1}}));
    ui.Text2->setText(QStringLiteral("10"));
    ui.Command1->click();
    QVERIFY(seams.exit.statuses.isEmpty());
    QVERIFY(seams.printer.lastDocumentLines().join(u'\n').contains(QStringLiteral("操作员: ") + operatorName));
    QCOMPARE(shop.rows(QStringLiteral("SELECT 操作员, 数量 FROM 临时 ORDER BY rowid")), others);
    QCOMPARE(shop.rows(QStringLiteral("SELECT 操作员 FROM 销售单")), QList<QVariantList>{{operatorName}});
    QCOMPARE(fileBytes(folder.filePath(QStringLiteral("Config.ini"))), config);
}

void ServerTest::theTotalsAndTheToolsWorkOnTheServer() {
    EngineShop shop(Engine::Postgres);
    shop.exec(QStringLiteral("INSERT INTO 业绩 (日期, 销售额) VALUES ('20260105', 12.5), ('20251231', 1)"));
    writeConfig(shop.folder(), shop.location());
    {
        RecordingPlatform seams;
        Program program(seams.platform, shop.folder());
        QVERIFY(program.start());
        control<QAction>(program.main(), "显示")->trigger();
        QCOMPARE(seams.dialogs.messageTexts().size(), 1);
        const QString totals = seams.dialogs.messageTexts().first();
        QVERIFY2(totals.contains(QStringLiteral("12.50")) && totals.contains(QStringLiteral("13.50")),
                 qPrintable(totals));
        // The add-goods window writes to the server; its duplicate check reads from it.
        control<QAction>(program.main(), "添加")->trigger();
        const GoodsFormControls form(*program.catalogue().addGood());
        for (int attempt = 0; attempt < 2; ++attempt) {
            form.Text1->setText(QStringLiteral("88"));
            form.Text2->setText(QStringLiteral("酱油"));
            form.Text3->setText(QStringLiteral("6.5"));
            QTest::mouseClick(form.Command1, Qt::LeftButton);
        }
        QCOMPARE(seams.dialogs.messageTexts().mid(1),
                 QStringList({QStringLiteral("添加成功!"), QStringLiteral("已经有此编号的商品!")}));
        QVERIFY(seams.exit.statuses.isEmpty());
    }
    QCOMPARE(shop.rows(QStringLiteral("SELECT 商品编号, 商品名, 单价 FROM 商品")),
             QList<QVariantList>({{88.0, QStringLiteral("酱油"), 6.5}}));
    const QString build = qEnvironmentVariable("CORVANE_BUILD_DIR");
    const QString csv = shop.folder() + QStringLiteral("/商品.csv");
    writeFile(csv, "商品编号,商品名,单价\r\n7,可乐,2.50\r\n12,面包,4\r\n");
    shop.exec(QStringLiteral("DELETE FROM 商品"));
    const CommandResult imported = runCommand(build + QStringLiteral("/corvane-goods"),
                                              {QStringLiteral("import"), csv, QStringLiteral("--db"), shop.location()});
    QVERIFY2(imported.status == 0, imported.all().constData());
    QCOMPARE(shop.rows(QStringLiteral("SELECT 商品编号, 商品名, 单价 FROM 商品 ORDER BY rowid")),
             QList<QVariantList>({{7.0, QStringLiteral("可乐"), 2.5}, {12.0, QStringLiteral("面包"), 4.0}}));
    const QString exported = shop.folder() + QStringLiteral("/导出.csv");
    const CommandResult exportRun =
        runCommand(build + QStringLiteral("/corvane-goods"),
                   {QStringLiteral("export"), exported, QStringLiteral("--db"), shop.location()});
    QVERIFY2(exportRun.status == 0, exportRun.all().constData());
    QVERIFY(QString::fromUtf8(fileBytes(exported)).contains(QStringLiteral("12,面包,4.00")));
    // corvane-sales takes the server's URI with --db as it takes a file.
    const CommandResult day =
        runCommand(build + QStringLiteral("/corvane-sales"),
                   {QStringLiteral("--db"), shop.location(), QStringLiteral("day"), QStringLiteral("20260105")});
    QVERIFY2(day.status == 0, day.all().constData());
    QVERIFY2(QString::fromUtf8(day.output).contains(QStringLiteral("12.50")), day.output.constData());
    // corvane-backup takes it too (its dumps are tst_serverbackup's).
    const CommandResult backup = runCommand(build + QStringLiteral("/corvane-backup"),
                                            {QStringLiteral("--db"), shop.location(), QStringLiteral("list")});
    QVERIFY2(backup.status == 0, backup.all().constData());
    QVERIFY2(QString::fromUtf8(backup.output).contains(parseServerUri(shop.location()).uri), backup.output.constData());
}

// Eight tills, each its own operator, settle one-unit sales of article 1 on one database.
// Counting up another till's line would leave that till's sale with two units and this one
// with nothing to settle; a lost update would leave the takings short of the journal.
void ServerTest::eightTillsSettlingAtOnceLoseNothing() {
    constexpr int tills = 8;
    constexpr int salesEach = 25;
    EngineShop shop(Engine::Postgres);
    shop.exec(QStringLiteral("INSERT INTO 商品 (商品编号, 商品名, 单价) VALUES (1, '可乐', 1)"));
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int i = 0; i < tills; ++i) {
        folders.push_back(std::make_unique<QTemporaryDir>());
        writeConfig(folders.back()->path(), shop.location(), QStringLiteral("操作员=till-%1\r\n").arg(i + 1));
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        processes.back()->start(till(),
                                {folders.back()->path(), QStringLiteral("--sales"), QString::number(salesEach)});
    }
    for (auto& process : processes) {
        QVERIFY(process->waitForFinished(120000));
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), 0);
        QCOMPARE(process->readAllStandardOutput().count("settled\n"), salesEach);
    }
    constexpr int all = tills * salesEach;
    QCOMPARE(shop.rows(QStringLiteral("SELECT count(*), min(单号), max(单号), count(DISTINCT 单号) FROM 销售单 "
                                      "WHERE 状态 = '已结算'")),
             QList<QVariantList>({{all, 1, all, all}}));
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 销售单")).toInt(), all);
    QCOMPARE(shop.rows(QStringLiteral("SELECT 日期, 销售额 FROM 业绩")),
             QList<QVariantList>({{QStringLiteral("20260105"), double(all)}}));
    QList<QVariantList> perTill;
    for (int i = 0; i < tills; ++i)
        perTill.append({QStringLiteral("till-%1").arg(i + 1), salesEach});
    QCOMPARE(shop.rows(QStringLiteral("SELECT 操作员, count(*) FROM 销售单 GROUP BY 操作员 ORDER BY length(操作员), "
                                      "操作员")),
             perTill);
    QCOMPARE(shop.rows(QStringLiteral("SELECT count(*), count(DISTINCT 单号), sum(数量) FROM 销售明细")),
             QList<QVariantList>({{all, all, double(all)}}));
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 临时")).toInt(), 0);
    // The journal's chain took the tills' settlements one after another: every sale once, each
    // following the one committed before it.
    QCOMPARE(
        shop.rows(QStringLiteral("SELECT count(*), count(DISTINCT 单号), max(序号) FROM 校验链 WHERE 类别 = '销售单'")),
        QList<QVariantList>({{all, all, all + 1}}));
    const CommandResult verified =
        runCommand(qEnvironmentVariable("CORVANE_BUILD_DIR") + QStringLiteral("/corvane-sales"),
                   {QStringLiteral("--db"), shop.location(), QStringLiteral("verify")});
    QVERIFY2(verified.status == 0, verified.all().constData());
    QVERIFY2(QString::fromUtf8(verified.output).contains(QStringLiteral("检查了 %1 条记录").arg(all + 1)),
             verified.output.constData());
}

// The server stops once the receipt has reached the printer, before the sale is settled:
// the till tries to settle it for as long as it retries (here a second and a half), then
// ends, the sale staying being printed with no takings and its pending line kept; with the
// server back, the restarted till settles it once.
void ServerTest::aServerStoppedInTheMiddleOfASaleLeavesNothingHalfWritten() {
    qputenv("CORVANE_SETTLE_RETRY_MS", "1500");
    const auto retryAsShops = qScopeGuard([] { qunsetenv("CORVANE_SETTLE_RETRY_MS"); });
    EngineShop shop(Engine::Postgres);
    shop.exec(QStringLiteral("INSERT INTO 商品 (商品编号, 商品名, 单价) VALUES (7, '可乐', 2.5)"));
    // Each attempt reconnects for up to the connect timeout.
    writeConfig(shop.folder(), shop.location() + QStringLiteral("&connect_timeout=2"));
    const QString spool = shop.folder() + QStringLiteral("/spool");
    {
        RecordingPlatform seams;
        seams.printer.spoolPath = spool;
        seams.printer.delivered = [] { QVERIFY(server->stop()); };
        Program program(seams.platform, shop.folder());
        QVERIFY(program.start());
        const TerminalControls ui(program.main());
        ui.Text1->setText(QStringLiteral("7"));
        QTest::keyClick(ui.Text1, Qt::Key_Return);
        ui.Text2->setText(QStringLiteral("10"));
        ui.Command1->click();
        QCOMPARE(seams.exit.statuses, QList<int>({1}));
        QCOMPARE(seams.dialogs.messageTexts().size(), 1);
        const QString message = seams.dialogs.messageTexts().first();
        QVERIFY2(message.startsWith(QStringLiteral("数据库服务器无法连接: ")), qPrintable(message));
        QVERIFY2(message.endsWith(QStringLiteral("销售单 1 的小票已经打印, 销售额还没有记入; 下次启动时结算。")),
                 qPrintable(message));
    }
    QVERIFY(server->start());
    QCOMPARE(shop.rows(QStringLiteral("SELECT 单号, 状态, 合计 FROM 销售单")),
             QList<QVariantList>({{1, QStringLiteral("打印中"), 2.5}}));
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 业绩")).toInt(), 0);
    QCOMPARE(shop.rows(QStringLiteral("SELECT 商品编号, 操作员, 数量 FROM 临时")),
             QList<QVariantList>({{7.0, QStringLiteral("Default"), 1}}));
    RecordingPlatform seams;
    seams.printer.spoolPath = spool;
    Program program(seams.platform, shop.folder());
    QVERIFY2(program.start(), qPrintable(seams.dialogs.messageTexts().join(u'\n')));
    QCOMPARE(shop.rows(QStringLiteral("SELECT 单号, 状态 FROM 销售单")),
             QList<QVariantList>({{1, QStringLiteral("已结算")}}));
    QCOMPARE(shop.rows(QStringLiteral("SELECT 日期, 销售额 FROM 业绩")),
             QList<QVariantList>({{QStringLiteral("20260105"), 2.5}}));
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 临时")).toInt(), 0);
}

// One till holds, every till sees the held sale, another till recalls it under its own
// operator; the numbers go on from the last one, never reused.
void ServerTest::heldSalesAreHeldAndRecalledWholeOnEveryTill() {
    QFETCH(Engine, engine);
    EngineShop shop(engine);
    const QDateTime time(QDate(2026, 1, 5), QTime(9, 5, 3));
    Store first;
    first.open(shop.location());
    Store second;
    second.open(shop.location());
    QVERIFY(first.heldSalesOn());
    QCOMPARE(first.holdPendingSale(QStringLiteral("一号机"), time, 0), std::nullopt);
    first.insertPendingLine(12, QStringLiteral("一号机"), 2);
    first.insertPendingLine(7, QStringLiteral("一号机"), 3);
    second.insertPendingLine(7, QStringLiteral("二号机"), 1);
    QCOMPARE(first.holdPendingSale(QStringLiteral("一号机"), time, 15.5), std::optional<int>(1));
    QCOMPARE(first.pendingLineCount(QStringLiteral("一号机")), 0);
    QCOMPARE(second.pendingLineCount(QStringLiteral("二号机")), 1);
    const QList<HeldSale> seen = second.heldSales();
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.first().operatorName, QStringLiteral("一号机"));
    QCOMPARE(seen.first().time, time);
    QCOMPARE(seen.first().total, 15.5);
    QCOMPARE(seen.first().lineCount, 2);
    second.deletePendingLines(QStringLiteral("二号机"));
    QVERIFY(second.recallHeldSale(1, QStringLiteral("二号机")));
    QVERIFY(!first.recallHeldSale(1, QStringLiteral("一号机")));
    QCOMPARE(shop.rows(QStringLiteral("SELECT 商品编号, 操作员, 数量 FROM 临时 ORDER BY rowid")),
             QList<QVariantList>({{12.0, QStringLiteral("二号机"), 2}, {7.0, QStringLiteral("二号机"), 3}}));
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 挂单明细")).toInt(), 0);
    first.insertPendingLine(30, QStringLiteral("一号机"));
    QCOMPARE(first.holdPendingSale(QStringLiteral("一号机"), time, 3, QStringLiteral("中断")), std::optional<int>(2));
    QCOMPARE(second.heldSales().first().remark, QStringLiteral("中断"));
}

namespace {

// Runs work for two tills at once on the shop's server, each on a store of its own that it
// opens first, so that only the work waits: a blocker takes the lock in a transaction, lets
// the tills go one after the other, each once the one before waits (for the lock, or for what
// the first took), then commits. failed gets each till's failure, empty when none.
void twoTillsBehindALock(EngineShop& shop, const QString& lock, const std::function<void(Store&, int till)>& work,
                         QString failed[2]) {
    std::atomic<int> opened = 0;
    std::atomic<int> toGo = 0;
    std::vector<std::thread> tills;
    QSqlDatabase blocker = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("blocker"));
    const auto finish = qScopeGuard([&] {
        if (blocker.isOpen())
            blocker.rollback();
        toGo = 2;
        toGo.notify_all();
        for (std::thread& till : tills)
            till.join();
        blocker.close();
        blocker = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("blocker"));
    });
    for (int till = 0; till < 2; ++till) {
        tills.emplace_back([&, till] {
            try {
                Store store;
                store.open(shop.location());
                ++opened;
                for (int told = toGo; told <= till; told = toGo)
                    toGo.wait(told);
                work(store, till);
            } catch (const Failure& failure) {
                failed[till] = failure.message();
            }
        });
    }
    QTRY_COMPARE_WITH_TIMEOUT(opened.load(), 2, 10000);
    blocker.setHostName(server->socketFolder());
    blocker.setUserName(QStringLiteral("postgres"));
    blocker.setDatabaseName(shop.database());
    QVERIFY2(blocker.open(), qPrintable(blocker.lastError().text()));
    QVERIFY(blocker.transaction());
    QVERIFY(QSqlQuery(blocker).exec(lock));
    const auto waiting = [&shop] {
        return shop.value(QStringLiteral("SELECT count(*) FROM pg_locks WHERE NOT granted")).toInt();
    };
    for (int till = 0; till < 2; ++till) {
        ++toGo;
        toGo.notify_all();
        QTRY_COMPARE_WITH_TIMEOUT(waiting(), till + 1, 10000);
    }
    QVERIFY(blocker.commit());
    blocker.close();
}

} // namespace

// The first till to delete the held sale's row moves its lines; the second waits on that row
// until the first commits and then finds it gone. Both tills are held up by a lock on 临时
// until both have begun, so that their recalls overlap for certain.
void ServerTest::twoTillsRecallingOneHeldSaleAtOnceGetItOnce() {
    EngineShop shop(Engine::Postgres);
    {
        Store store;
        store.open(shop.location());
        store.insertPendingLine(7, QStringLiteral("一号机"), 3);
        store.insertPendingLine(12, QStringLiteral("一号机"), 1);
        QCOMPARE(store.holdPendingSale(QStringLiteral("一号机"), QDateTime(QDate(2026, 1, 5), QTime(9, 5, 3)), 11.5),
                 std::optional<int>(1));
    }
    const QStringList tills{QStringLiteral("二号机"), QStringLiteral("三号机")};
    bool recalled[2] = {false, false};
    QString failed[2];
    // The first waits for 临时, the second for the first's claim on the held sale.
    twoTillsBehindALock(
        shop, QStringLiteral("LOCK TABLE 临时 IN EXCLUSIVE MODE"),
        [&](Store& store, int till) { recalled[till] = store.recallHeldSale(1, tills.at(till)); }, failed);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(failed[0], QString());
    QCOMPARE(failed[1], QString());
    QCOMPARE(QList<bool>({recalled[0], recalled[1]}), QList<bool>({true, false}));
    QCOMPARE(shop.rows(QStringLiteral("SELECT 商品编号, 操作员, 数量 FROM 临时 ORDER BY rowid")),
             QList<QVariantList>({{7.0, tills.at(0), 3}, {12.0, tills.at(0), 1}}));
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 挂单")).toInt(), 0);
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 挂单明细")).toInt(), 0);
}

namespace {

// What the process writes on standard error while it lives.
class StandardError {
public:
    StandardError() : m_saved(dup(STDERR_FILENO)) {
        m_file.open();
        std::fflush(stderr);
        dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StandardError() { restore(); }
    QByteArray restore() {
        if (m_saved >= 0) {
            std::fflush(stderr);
            dup2(m_saved, STDERR_FILENO);
            close(m_saved);
            m_saved = -1;
        }
        return fileBytes(m_file.fileName());
    }

private:
    QTemporaryFile m_file;
    int m_saved;
};

// A settled sale of three 可乐 at 2.50, paid 5.00 cash and 2.50 card, on 5 January.
void settledSaleOfThree(Store& store) {
    SaleRecord sale;
    sale.time = QDateTime(QDate(2026, 1, 5), QTime(9, 5, 3));
    sale.dayKey = QStringLiteral("20260105");
    sale.operatorName = QStringLiteral("一号机");
    sale.lines = {{7, QStringLiteral("可乐"), 3, 2.5}};
    sale.goodsTotal = 7.5;
    sale.cash = 5;
    sale.card = 2.5;
    store.settleSale(store.beginSale(sale), LinePrinter::sentReference, QString());
}

// A return of so many 可乐 of sale 1 by a till on a day, all in cash.
ReturnRecord returnOf(double quantity, const QString& till, const QString& dayKey = QStringLiteral("20260105")) {
    ReturnRecord record;
    record.saleNumber = 1;
    record.time = QDateTime(QDate::fromString(dayKey, QStringLiteral("yyyyMMdd")), QTime(10, 0, 0));
    record.dayKey = dayKey;
    record.operatorName = till;
    record.lines = {{1, 7, QStringLiteral("可乐"), quantity, 2.5, quantity * 2.5}};
    record.total = quantity * 2.5;
    record.cash = record.total;
    return record;
}

} // namespace

// The box names the operation and gives the engine's reason in a line; the statement goes to the
// till's log, standard error and corvane.log beside the program, and never into the box.
void ServerTest::aFailedStatementShowsItsOperationAndLogsItsText() {
    QFETCH(Engine, engine);
    EngineShop shop(engine);
    shop.exec(QStringLiteral("INSERT INTO 商品 (商品编号, 商品名, 单价) VALUES (7, '可乐', 2.5)"));
    writeConfig(shop.folder(), shop.location());
    RecordingPlatform seams;
    StandardError errors;
    {
        Program program(seams.platform, shop.folder());
        QVERIFY(program.start());
        const TerminalControls ui(program.main());
        ui.Text1->setText(QStringLiteral("7"));
        QTest::keyClick(ui.Text1, Qt::Key_Return);
        shop.exec(QStringLiteral("DROP TABLE 业绩"));
        ui.Text2->setText(QStringLiteral("10"));
        ui.Command1->click();
    }
    const QString logged = QString::fromLocal8Bit(errors.restore());
    QCOMPARE(seams.exit.statuses, QList<int>{1});
    QCOMPARE(seams.dialogs.messageTexts().size(), 1);
    const QString message = seams.dialogs.messageTexts().first();
    QVERIFY2(message.startsWith(QStringLiteral("数据库错误: 记录当日销售额\n")), qPrintable(message));
    QCOMPARE(message.count(u'\n'), 1);
    QVERIFY2(!message.contains(QStringLiteral("业绩 SET")), qPrintable(message));
    const QString statement = QStringLiteral("语句: UPDATE 业绩 SET 销售额");
    const QString file = QString::fromUtf8(fileBytes(shop.folder() + QStringLiteral("/corvane.log")));
    QVERIFY2(file.contains(statement), qPrintable(file));
    QVERIFY2(file.contains(message.section(u'\n', 1)), qPrintable(file));
    QVERIFY2(logged.contains(statement), qPrintable(logged));
}

// A return is written only against what its till saw: another's return since then refuses it.
// One being printed holds its quantity and refund as a settled one; a dropped one frees them;
// a settled one comes off the takings of its own day, once.
void ServerTest::returnsTakeWhatTheySawOnceAndSettleIntoTheirDay() {
    QFETCH(Engine, engine);
    EngineShop shop(engine);
    Store first;
    first.open(shop.location());
    Store second;
    second.open(shop.location());
    QVERIFY(first.returnsOn());
    settledSaleOfThree(first);
    const ReturnsSoFar seenByBoth = second.saleReturns(1)->soFar;
    QCOMPARE(seenByBoth.returned, QList<double>{0});
    QCOMPARE(first.beginReturn(returnOf(2, QStringLiteral("一号机")), seenByBoth), std::optional<int>(1));
    QCOMPARE(second.beginReturn(returnOf(1, QStringLiteral("二号机")), seenByBoth), std::nullopt);
    const SaleReturns printing = *second.saleReturns(1);
    QCOMPARE(printing.soFar.beingReturned, QList<double>{2});
    QCOMPARE(printing.soFar.cash, 5.0);
    QCOMPARE(printing.returnable(0), 1.0);
    // More than is left is no return the window could have made.
    QVERIFY_THROWS_EXCEPTION(Failure, second.beginReturn(returnOf(2, QStringLiteral("二号机")), printing.soFar));
    first.dropReturn(1, QStringLiteral("打印失败"));
    QCOMPARE(second.saleReturns(1)->returnable(0), 3.0);
    const std::optional<int> number = second.beginReturn(
        returnOf(3, QStringLiteral("二号机"), QStringLiteral("20260106")), second.saleReturns(1)->soFar);
    QCOMPARE(number, std::optional<int>(2));
    second.settleReturn(2, LinePrinter::sentReference, QString());
    QVERIFY_THROWS_EXCEPTION(Failure, second.settleReturn(2, LinePrinter::sentReference, QString()));
    QVERIFY_THROWS_EXCEPTION(Failure, first.dropReturn(2, QString()));
    QCOMPARE(first.saleReturns(1)->soFar.returned, QList<double>{3});
    QCOMPARE(shop.rows(QStringLiteral("SELECT 日期, 销售额 FROM 业绩 ORDER BY 日期")),
             QList<QVariantList>({{QStringLiteral("20260105"), 7.5}, {QStringLiteral("20260106"), -7.5}}));
    QCOMPARE(shop.rows(QStringLiteral("SELECT 退货号, 原单号, 操作员, 合计, 状态 FROM 退货单 ORDER BY 退货号")),
             QList<QVariantList>({{1, 1, QStringLiteral("一号机"), 5.0, QStringLiteral("已作废")},
                                  {2, 1, QStringLiteral("二号机"), 7.5, QStringLiteral("已结算")}}));
    QCOMPARE(first.returnsBeingPrinted(QStringLiteral("一号机")).size(), 0);
    QCOMPARE(first.returnRecord(2)->lines, QList<ReturnLine>({{1, 7, QStringLiteral("可乐"), 3, 2.5, 7.5}}));
    QCOMPARE(first.lastSettledReturnNumber(), std::optional<int>(2));
}

// Two tills confirm a return of the same two units at once, each against what it saw. A
// blocker holds the returns' lock until both wait for it: the first to get it writes its
// return, the second then finds the sale's returns changed and writes nothing.
void ServerTest::twoTillsReturningOneLineAtOnceReturnItOnce() {
    EngineShop shop(Engine::Postgres);
    ReturnsSoFar seen;
    {
        Store store;
        store.open(shop.location());
        settledSaleOfThree(store);
        seen = store.saleReturns(1)->soFar;
    }
    const QStringList tills{QStringLiteral("二号机"), QStringLiteral("三号机")};
    std::optional<int> returned[2];
    QString failed[2];
    twoTillsBehindALock(
        shop, QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('退货单'))"),
        [&](Store& store, int till) { returned[till] = store.beginReturn(returnOf(2, tills.at(till)), seen); }, failed);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(failed[0], QString());
    QCOMPARE(failed[1], QString());
    QCOMPARE(QList<std::optional<int>>({returned[0], returned[1]}), QList<std::optional<int>>({1, std::nullopt}));
    QCOMPARE(shop.rows(QStringLiteral("SELECT 退货号, 操作员, 状态 FROM 退货单")),
             QList<QVariantList>({{1, tills.at(0), QStringLiteral("打印中")}}));
    QCOMPARE(shop.rows(QStringLiteral("SELECT 数量 FROM 退货明细")), QList<QVariantList>({{2.0}}));
}

QTEST_MAIN(ServerTest)
#include "tst_server.moc"
