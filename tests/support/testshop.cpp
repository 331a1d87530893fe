/*
 * Sets up a shop database, either as an SQLite file in the temporary folder or on a PostgreSQL
 * server shared by the whole executable, and opens a second connection to it for the test's own
 * statements. The environment makes the choice in the constructor; from then on an empty
 * m_serverDatabase means SQLite, and the methods whose SQL or messages differ between the engines
 * branch on it. All statements of the helpers end in rows().
 */
#include "support/testshop.h"

#include "support/queryrows.h"
#include "support/scratchserver.h"
#include "support/textfiles.h"

#include <QTest>
#include <QUuid>

#include <cstdio>
#include <cstdlib>

namespace {

bool serverRequested() {
    return qEnvironmentVariable("CORVANE_TEST_ENGINE") == QStringLiteral("postgresql");
}

// One server for the whole test executable, stopped as the application ends.
ScratchServer& testServer() {
    static ScratchServer* server = nullptr;
    if (!server) {
        server = new ScratchServer;
        // Qt calls this while the application object is being destroyed, which stops the server
        // and lets its folder be removed.
        qAddPostRoutine([] { delete server; });
        if (!server->unavailable().isEmpty()) {
            std::fprintf(stderr, "SKIP: no PostgreSQL server for the tests: %s\n", qPrintable(server->unavailable()));
            std::exit(77);
        }
    }
    return *server;
}

} // namespace

// Qt keeps connections in one global table by name, and adding a name twice replaces the first, so
// each shop gets a unique one.
TestShop::TestShop() : m_connection(QStringLiteral("test-side-") + QUuid::createUuid().toString()) {
    if (!m_dir.isValid())
        qFatal("no temporary folder");
    static int databases = 0;
    if (serverRequested()) {
        // The shops of one executable share the server, so the counter keeps them apart: shop_1,
        // shop_2 and so on.
        m_serverDatabase = QStringLiteral("shop_%1").arg(++databases);
        if (testServer().createDatabase(m_serverDatabase).isEmpty())
            qFatal("cannot create a database on the test server");
        writeFile(iniPath(),
                  gbk(QStringLiteral("[系统设置]\r\n数据库路径=") + databasePath() + QStringLiteral("\r\n")));
    }
    Store::createEmpty(databasePath());
    QSqlDatabase db = QSqlDatabase::addDatabase(serverRequested() ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"),
                                                m_connection);
    if (serverRequested()) {
        // libpq takes a host that begins with a slash as the folder of a Unix socket.
        db.setHostName(testServer().socketFolder());
        db.setUserName(QStringLiteral("postgres"));
        db.setDatabaseName(m_serverDatabase);
    } else {
        db.setDatabaseName(databasePath());
    }
    if (!db.open())
        qFatal("cannot open the test database");
}

TestShop::~TestShop() {
    // The false keeps Qt from opening a closed connection just to close it. The handle is a
    // temporary that is gone before the next statement, as removeDatabase expects no handle to be
    // in use.
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

QString TestShop::databasePath() const {
    if (!m_serverDatabase.isEmpty())
        return testServer().uri(m_serverDatabase);
    return m_dir.filePath(QStringLiteral("数据库.mdb"));
}

void TestShop::refuse(const QString& statement, const QString& table) {
    // INSERT gives the trigger name refuse_insert.
    const QString trigger = QStringLiteral("refuse_") + statement.toLower();
    if (m_serverDatabase.isEmpty()) {
        exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                 .arg(trigger, statement, table));
        return;
    }
    // A PostgreSQL trigger can only call a function, where SQLite takes the statements inline. OR
    // REPLACE lets later calls of refuse() define the same function again.
    exec(QStringLiteral("CREATE OR REPLACE FUNCTION refuse_write() RETURNS trigger LANGUAGE plpgsql AS "
                        "$$ BEGIN RAISE EXCEPTION 'disk full'; END $$"));
    exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION refuse_write()")
             .arg(trigger, statement, table));
}

QString TestShop::missingTableReason(const QString& table) const {
    return m_serverDatabase.isEmpty() ? QStringLiteral("no such table: ") + table
                                      : QStringLiteral("relation \"") + table + QStringLiteral("\" does not exist");
}

QString TestShop::storedType(const QString& column, const QString& tableAndCondition) {
    // pg_typeof yields a type identifier, so it is cast to text to give a name, as SQLite's typeof
    // does.
    const QString type =
        m_serverDatabase.isEmpty() ? QStringLiteral("typeof(%1)") : QStringLiteral("pg_typeof(%1)::text");
    return value(QStringLiteral("SELECT ") + type.arg(column) + QStringLiteral(" FROM ") + tableAndCondition)
        .toString();
}

QString TestShop::iniPath() const {
    return m_dir.filePath(QStringLiteral("Config.ini"));
}

void TestShop::addConfigLine(const QString& line) {
    QByteArray text = fileBytes(iniPath());
    // A missing and an empty file are treated alike and get the section heading first. Otherwise
    // the line goes at the very end, so it belongs to [系统设置] only while that is the file's last
    // section.
    if (text.isEmpty())
        text = gbk(QStringLiteral("[系统设置]\r\n"));
    writeFile(iniPath(), text + gbk(line + QStringLiteral("\r\n")));
}

void TestShop::reconnect() {
    // Fetched without opening, so that the close and open below act on the same named connection
    // with its settings kept.
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    db.close();
    if (!db.open())
        qFatal("cannot open the test database again");
}

void TestShop::addArticle(double number, const QString& name, double price) {
    exec(QStringLiteral("INSERT INTO 商品 (商品编号, 商品名, 单价) VALUES (?, ?, ?)"), {number, name, price});
}

void TestShop::addArticles(int count) {
    // The recursion counts from 1 up to count inside one statement, which spares a round trip for
    // each article; article 3 costs 1.5. Its first row does not depend on the limit, so count
    // should be at least 1.
    exec(QStringLiteral(
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
             "INSERT INTO 商品 (商品编号, 商品名, 单价) SELECT i, '四川香辣牛肉面 ' || i || '克', i * 0.5 FROM n"),
         {count});
}

void TestShop::addPendingLine(double number, const QString& operatorName, double quantity) {
    exec(QStringLiteral("INSERT INTO 临时 (商品编号, 操作员, 数量) VALUES (?, ?, ?)"),
         {number, operatorName, quantity});
}

void TestShop::addTakings(const QString& dayKey, const QVariant& amount) {
    exec(QStringLiteral("INSERT INTO 业绩 (日期, 销售额) VALUES (?, ?)"), {dayKey, amount});
}

void TestShop::addOpenShift(const QString& operatorName, double openingFloat) {
    // max() over an empty table is NULL, so coalesce makes the first shift number 1 and the
    // earlier sale and return numbers 0. With shifts up to 4 present, the new one is 5.
    exec(QStringLiteral("INSERT INTO 班次 (班次号, 操作员, 开始, 备用金, 状态, 此前单号, 此前退货号) "
                        "VALUES ((SELECT coalesce(max(班次号), 0) + 1 FROM 班次), ?, '2026-01-05 07:00:00', ?, '当班', "
                        "(SELECT coalesce(max(单号), 0) FROM 销售单), (SELECT coalesce(max(退货号), 0) FROM 退货单))"),
         {operatorName, openingFloat});
}

void TestShop::exec(const QString& sql, const QVariantList& values) {
    // The rows, if there are any, are dropped; only the effect of the statement counts.
    rows(sql, values);
}

QList<QVariantList> TestShop::rows(const QString& sql, const QVariantList& values) {
    return queryRows(QSqlDatabase::database(m_connection), sql, values);
}

QVariant TestShop::value(const QString& sql, const QVariantList& values) {
    const QList<QVariantList> result = rows(sql, values);
    // Takes the first column of the first row and ignores the rest, so a query that can match
    // several rows needs its own ordering.
    return result.isEmpty() ? QVariant() : result.first().value(0);
}
