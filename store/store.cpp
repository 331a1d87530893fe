#include "store/store.h"

#include "core/failure.h"
#include "store/engine.h"
#include "store/journalschema.h"
#include "store/serveraddress.h"
#include "store/sqlsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <QUuid>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace {

using sql::fail;
using sql::numberIn;
using sql::run;
using sql::runText;

const auto pendingLinesSql =
    QStringLiteral("SELECT t.商品编号, t.数量, g.商品名, g.单价, g.rowid IS NOT NULL AS found "
                   "FROM 临时 t LEFT JOIN 商品 g "
                   "ON g.rowid = (SELECT rowid FROM 商品 WHERE 商品编号 = t.商品编号 ORDER BY rowid LIMIT 1) "
                   "WHERE t.操作员 = ? ORDER BY t.rowid");
const auto findArticleSql =
    QStringLiteral("SELECT 商品编号, 商品名, 单价 FROM 商品 WHERE 商品编号 = ? ORDER BY rowid LIMIT 1");
const auto findPendingLineSql =
    QStringLiteral("SELECT rowid FROM 临时 WHERE 商品编号 = ? AND 操作员 = ? ORDER BY rowid LIMIT 1");
const auto insertPendingLineSql = QStringLiteral("INSERT INTO 临时 (商品编号, 操作员, 数量) VALUES (?, ?, 1)");
const auto countUpPendingLineSql = QStringLiteral("UPDATE 临时 SET 数量 = coalesce(数量, 0) + 1 WHERE rowid = ?");

// The schema of an empty shop; indexes serve the lookups by goods number, operator and day.
// %1 is the row identity column, %2 the number type (sql::forEngine).
const char* const schema[] = {
    "CREATE TABLE 商品 (%1商品编号 %2, 商品名 TEXT, 单价 %2)",
    "CREATE INDEX 商品_商品编号 ON 商品 (商品编号)",
    "CREATE TABLE 临时 (%1商品编号 %2, 操作员 TEXT, 数量 INTEGER)",
    "CREATE INDEX 临时_商品编号 ON 临时 (商品编号)",
    "CREATE INDEX 临时_操作员 ON 临时 (操作员)",
    "CREATE TABLE 业绩 (%1日期 TEXT, 销售额 %2)",
    "CREATE INDEX 业绩_日期 ON 业绩 (日期)",
};

// What a shop database must have: the three tables with the columns the program uses.
const char* const requiredColumns[] = {
    "SELECT 商品编号, 商品名, 单价 FROM 商品 LIMIT 0",
    "SELECT 商品编号, 操作员, 数量 FROM 临时 LIMIT 0",
    "SELECT 日期, 销售额 FROM 业绩 LIMIT 0",
};

// SQLite's result codes for a database that another connection holds locked.
bool isBusy(const QSqlError& error) {
    const QString code = error.nativeErrorCode();
    return code == QStringLiteral("5") || code == QStringLiteral("6");
}

Article articleFrom(const QSqlQuery& query) {
    return {numberIn(query.value(0), QStringLiteral("商品编号")), query.value(1).toString(),
            numberIn(query.value(2), QStringLiteral("单价"))};
}

QSqlDatabase connection(const QString& name) {
    return QSqlDatabase::database(name, false);
}

enum class Walk { Any, ForwardOnly };

// A failed prepare reports the engine's reason ("no such table: 商品"); run unchecked, the
// statement would only fail later with a parameter count mismatch.
QSqlQuery preparedQuery(const QSqlDatabase& db, const QString& sql, Walk walk = Walk::Any) {
    QSqlQuery query(db);
    query.setForwardOnly(walk == Walk::ForwardOnly);
    if (!query.prepare(sql))
        fail(sql, query.lastError());
    return query;
}

// The tables and indexes in one transaction: when one fails, none is left.
void createSchema(QSqlDatabase& db, const QString& path) {
    const QString what = QStringLiteral("无法创建数据库: ") + path;
    if (!db.transaction())
        fail(what, db.lastError());
    QStringList statements;
    for (const char* statement : schema)
        statements << QString::fromUtf8(statement);
    statements << sql::journalSchema();
    for (const QString& statement : statements) {
        QSqlQuery query(db);
        if (!query.exec(sql::forEngine(statement, sql::dialectOf(db)))) {
            const QSqlError error = query.lastError();
            query.finish();
            db.rollback();
            fail(what + QStringLiteral("\n") + statement, error);
        }
    }
    if (!db.commit()) {
        const QSqlError error = db.lastError();
        db.rollback();
        fail(what, error);
    }
}

} // namespace

// The statements of the scan path, prepared once when the connection opens and run many times.
struct Store::Statements {
    explicit Statements(const QSqlDatabase& db)
        : pendingLines(preparedQuery(db, pendingLinesSql)), findArticle(preparedQuery(db, findArticleSql)),
          findPendingLine(preparedQuery(db, findPendingLineSql)),
          insertPendingLine(preparedQuery(db, insertPendingLineSql)),
          countUpPendingLine(preparedQuery(db, countUpPendingLineSql)) {}

    QSqlQuery pendingLines;
    QSqlQuery findArticle;
    QSqlQuery findPendingLine;
    QSqlQuery insertPendingLine;
    QSqlQuery countUpPendingLine;
};

namespace {

sqlite3* sqliteHandle(const QSqlDatabase& db) {
    return *static_cast<sqlite3* const*>(db.driver()->handle().constData());
}

// A statement on SQLite's own handle of a connection, for the catalogue-wide work where
// Qt's per-row work would cost as much as SQLite's.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const char* sql, const QString& what) : m_db(db), m_what(what) {
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
            fail();
    }
    ~SqliteStatement() { sqlite3_finalize(m_statement); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    sqlite3_stmt* get() const { return m_statement; }
    // True for a row, false at the end; throws Failure for an error.
    bool step() {
        const int status = sqlite3_step(m_statement);
        if (status == SQLITE_ROW)
            return true;
        if (status != SQLITE_DONE)
            fail();
        return false;
    }
    void reset() { sqlite3_reset(m_statement); }
    [[noreturn]] void fail() const {
        throw Failure(QStringLiteral("数据库错误: ") + m_what + QStringLiteral("\n") +
                      QString::fromUtf8(sqlite3_errmsg(m_db)));
    }

    // A column as a number, as numberIn reads it.
    double number(int column, const QString& name) const {
        if (sqlite3_column_type(m_statement, column) == SQLITE_TEXT)
            return numberIn(text(column), name);
        return numberIn(sqlite3_column_type(m_statement, column) == SQLITE_NULL
                            ? QVariant()
                            : QVariant(sqlite3_column_double(m_statement, column)),
                        name);
    }
    QString text(int column) const {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column)),
                                 sqlite3_column_bytes(m_statement, column));
    }

private:
    sqlite3* m_db;
    QString m_what;
    sqlite3_stmt* m_statement = nullptr;
};

} // namespace

// The statements of an open import, prepared once for all its rows. The insert runs on
// SQLite's own handle: at a million rows, Qt's per-statement work would cost as much as
// the insert itself.
struct Store::ImportStatements {
    explicit ImportStatements(const QSqlDatabase& db)
        : add(sql::engineOf(db) == sql::Engine::Sqlite
                  ? std::make_unique<SqliteStatement>(sqliteHandle(db),
                                                      "INSERT INTO 商品 (商品编号, 商品名, 单价) VALUES (?, ?, ?)",
                                                      QStringLiteral("导入商品"))
                  : nullptr),
          addOnServer(preparedQuery(db, QStringLiteral("INSERT INTO 商品 (商品编号, 商品名, 单价) VALUES (?, ?, ?)"))),
          replace(
              preparedQuery(db, QStringLiteral("UPDATE 商品 SET 商品名 = ?, 单价 = ? WHERE rowid = "
                                               "(SELECT rowid FROM 商品 WHERE 商品编号 = ? ORDER BY rowid LIMIT 1)"))) {
    }

    // SQLite's own statement; on a server the insert goes through Qt.
    std::unique_ptr<SqliteStatement> add;
    QSqlQuery addOnServer;
    QSqlQuery replace;
    int previousCache = 0;
};

namespace {

// Rows per read statement of the catalogue-wide reads: a few milliseconds each.
constexpr int readChunk = 5000;

} // namespace

Store::Store() : m_connectionName(QStringLiteral("shop-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

Store::~Store() {
    if (m_import) {
        try {
            rollbackImport();
        } catch (const Failure&) {
            // The connection closes below; SQLite undoes an open transaction then anyway.
        }
    }
    m_statements.reset();
    if (QSqlDatabase::contains(m_connectionName)) {
        QSqlDatabase::database(m_connectionName, false).close();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

namespace {

// The tables the program uses must be there; the database is closed again when they are not.
void checkShopTables(QSqlDatabase& db, const QString& shown) {
    for (const char* check : requiredColumns) {
        QSqlQuery query(db);
        if (!query.exec(QString::fromUtf8(check))) {
            const QSqlError error = query.lastError();
            query = QSqlQuery();
            db.close();
            // A lock outlasting the busy timeout says nothing about what the file holds.
            const QString what =
                isBusy(error) ? QStringLiteral("数据库正被其他程序使用: ") : QStringLiteral("这不是本店的数据库: ");
            throw Failure(QStringLiteral("无法打开数据库, ") + what + shown + QStringLiteral("\n") + error.text());
        }
    }
}

QSqlDatabase openFile(const QString& connectionName, const QString& path, Store::Access access) {
    QFileInfo file(path);
    if (!file.exists())
        throw Failure(QStringLiteral("无法打开数据库, 文件不存在: ") + path);
    if (!file.isFile())
        throw Failure(QStringLiteral("无法打开数据库, 这不是文件: ") + path);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    // mode=rw: a missing file is refused instead of being created empty.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    db.setDatabaseName(QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded) +
                       (access == Store::Access::ReadOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw")));
    if (!db.open())
        fail(QStringLiteral("无法打开数据库: ") + path, db.lastError());
    checkShopTables(db, path);
    // Every commit reaches the disk before the statement returns: takings are never lost.
    runText(db, QStringLiteral("PRAGMA synchronous = FULL"));
    return db;
}

// A value of a libpq connection string, quoted as libpq reads it.
QString connectionValue(const QString& value) {
    return u'\'' + QString(value).replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'")) + u'\'';
}

// Qt's driver takes the URI's parts one by one (handed the URI whole as the database name,
// libpq would look for a database of that name).
QSqlDatabase connectToServer(const QString& connectionName, const ServerAddress& address) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    if (!db.isValid())
        throw Failure(QStringLiteral("无法打开数据库服务器: ") + address.uri +
                      QStringLiteral("\n没有 PostgreSQL 的 Qt 驱动 (libqt6sql6-psql)"));
    db.setHostName(address.host);
    db.setPort(address.port);
    db.setUserName(address.user);
    db.setDatabaseName(address.database);
    QStringList options;
    bool timeoutGiven = false;
    for (const auto& [key, value] : address.options) {
        options << key + u'=' + connectionValue(value);
        timeoutGiven = timeoutGiven || key == QStringLiteral("connect_timeout");
    }
    // A server that does not answer stops start-up with a message, not for minutes.
    if (!timeoutGiven)
        options << QStringLiteral("connect_timeout=10");
    db.setConnectOptions(options.join(u';'));
    if (!db.open())
        throw Failure(QStringLiteral("无法连接数据库服务器: ") + address.uri + QStringLiteral("\n") +
                      db.lastError().text());
    return db;
}

QSqlDatabase openServer(const QString& connectionName, const QString& uri, Store::Access access) {
    const ServerAddress address = parseServerUri(uri);
    QSqlDatabase db = connectToServer(connectionName, address);
    checkShopTables(db, address.uri);
    if (access == Store::Access::ReadOnly)
        runText(db, QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
    return db;
}

// Runs with a connection of its own to the database at path, closed and removed afterwards.
template <typename Work> void withConnection(const QString& path, Work work) {
    const QString name = QStringLiteral("new-shop-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    try {
        {
            QSqlDatabase db;
            if (isServerUri(path)) {
                db = connectToServer(name, parseServerUri(path));
            } else {
                db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(path);
                if (!db.open())
                    fail(QStringLiteral("无法创建数据库: ") + path, db.lastError());
            }
            work(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    } catch (const Failure&) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
        throw;
    }
}

bool hasGoodsTable(const QSqlDatabase& db) {
    QSqlQuery query(db);
    return query.exec(QString::fromUtf8(requiredColumns[0]));
}

} // namespace

void Store::open(const QString& path, Access access) {
    QSqlDatabase db =
        isServerUri(path) ? openServer(m_connectionName, path, access) : openFile(m_connectionName, path, access);
    m_path = path;
    openJournal(access);
    m_statements = std::make_unique<Statements>(db);
}

bool Store::isOpen() const {
    return m_statements != nullptr;
}

QString Store::path() const {
    return m_path;
}

bool Store::exists(const QString& path) {
    if (!isServerUri(path))
        return QFileInfo::exists(path);
    bool found = false;
    withConnection(path, [&](QSqlDatabase& db) { found = hasGoodsTable(db); });
    return found;
}

void Store::createEmpty(const QString& path) {
    if (!isServerUri(path) && QFileInfo::exists(path))
        throw Failure(QStringLiteral("数据库已经存在: ") + path);
    try {
        withConnection(path, [&](QSqlDatabase& db) {
            if (isServerUri(path) && hasGoodsTable(db))
                throw Failure(QStringLiteral("数据库中已经有本店的表: ") + parseServerUri(path).uri);
            createSchema(db, isServerUri(path) ? parseServerUri(path).uri : path);
        });
    } catch (const Failure&) {
        // A file with some of the tables would be taken for a shop, or refused, at a later run.
        // On a server the schema's transaction leaves nothing.
        if (!isServerUri(path))
            QFile::remove(path);
        throw;
    }
}

QList<PendingLine> Store::pendingLines(const QString& operatorName) {
    QSqlQuery& query = m_statements->pendingLines;
    query.bindValue(0, operatorName);
    run(query, QStringLiteral("读取待结算商品"));
    QList<PendingLine> lines;
    while (query.next()) {
        PendingLine line;
        line.number = numberIn(query.value(0), QStringLiteral("商品编号"));
        line.quantity = numberIn(query.value(1), QStringLiteral("数量"));
        if (query.value(4).toBool())
            line.article =
                Article{line.number, query.value(2).toString(), numberIn(query.value(3), QStringLiteral("单价"))};
        lines.append(line);
    }
    query.finish();
    return lines;
}

int Store::pendingLineCount(const QString& operatorName) {
    QSqlQuery query =
        preparedQuery(connection(m_connectionName), QStringLiteral("SELECT count(*) FROM 临时 WHERE 操作员 = ?"));
    query.bindValue(0, operatorName);
    run(query, QStringLiteral("统计待结算商品"));
    if (!query.next())
        fail(QStringLiteral("统计待结算商品"), query.lastError());
    return query.value(0).toInt();
}

void Store::deletePendingLines(const QString& operatorName) {
    QSqlQuery query = preparedQuery(connection(m_connectionName), QStringLiteral("DELETE FROM 临时 WHERE 操作员 = ?"));
    query.bindValue(0, operatorName);
    run(query, QStringLiteral("删除待结算商品"));
}

std::optional<Store::RowId> Store::findPendingLine(double goodsNumber, const QString& operatorName) {
    QSqlQuery& query = m_statements->findPendingLine;
    query.bindValue(0, goodsNumber);
    query.bindValue(1, operatorName);
    run(query, QStringLiteral("查找待结算商品"));
    std::optional<RowId> line;
    if (query.next())
        line = query.value(0).toLongLong();
    query.finish();
    return line;
}

void Store::insertPendingLine(double goodsNumber, const QString& operatorName) {
    QSqlQuery& query = m_statements->insertPendingLine;
    query.bindValue(0, goodsNumber);
    query.bindValue(1, operatorName);
    run(query, QStringLiteral("加入待结算商品"));
}

void Store::countUpPendingLine(RowId line) {
    QSqlQuery& query = m_statements->countUpPendingLine;
    query.bindValue(0, line);
    run(query, QStringLiteral("增加商品数量"));
}

std::optional<Article> Store::findArticle(double goodsNumber) {
    QSqlQuery& query = m_statements->findArticle;
    query.bindValue(0, goodsNumber);
    run(query, QStringLiteral("查找商品"));
    std::optional<Article> article;
    if (query.next())
        article = articleFrom(query);
    query.finish();
    return article;
}

void Store::insertArticle(const Article& article) {
    QSqlQuery query = preparedQuery(connection(m_connectionName),
                                    QStringLiteral("INSERT INTO 商品 (商品编号, 商品名, 单价) VALUES (?, ?, ?)"));
    query.bindValue(0, article.number);
    query.bindValue(1, article.name);
    query.bindValue(2, article.price);
    run(query, QStringLiteral("加入商品"));
}

bool Store::updateArticle(double goodsNumber, const QString& name, double price) {
    QSqlQuery query = preparedQuery(
        connection(m_connectionName),
        QStringLiteral("UPDATE 商品 SET 商品名 = ?, 单价 = ? "
                       "WHERE rowid = (SELECT rowid FROM 商品 WHERE 商品编号 = ? ORDER BY rowid LIMIT 1)"));
    query.bindValue(0, name);
    query.bindValue(1, price);
    query.bindValue(2, goodsNumber);
    run(query, QStringLiteral("修改商品"));
    return query.numRowsAffected() > 0;
}

void Store::deleteArticles(double goodsNumber) {
    QSqlQuery query =
        preparedQuery(connection(m_connectionName), QStringLiteral("DELETE FROM 商品 WHERE 商品编号 = ?"));
    query.bindValue(0, goodsNumber);
    run(query, QStringLiteral("删除商品"));
}

QList<Article> Store::articlesNamedLike(const QString& pattern) {
    QSqlQuery query =
        preparedQuery(connection(m_connectionName),
                      QStringLiteral("SELECT 商品编号, 商品名, 单价 FROM 商品 WHERE 商品名 LIKE ? ORDER BY rowid"),
                      Walk::ForwardOnly);
    query.bindValue(0, pattern);
    run(query, QStringLiteral("查找商品名称"));
    QList<Article> articles;
    while (query.next())
        articles.append(articleFrom(query));
    return articles;
}

void Store::addTakings(const QString& dayKey, double amount) {
    sql::Transaction transaction(connection(m_connectionName), QStringLiteral("记录当日销售额"));
    addTakingsInTransaction(dayKey, amount);
    transaction.commit();
}

// One statement adds to the day's first row, so that a till settling at the same moment
// cannot overwrite the sum; the day's row is created under the day lock, once.
void Store::addTakingsInTransaction(const QString& dayKey, double amount) {
    const QSqlDatabase db = connection(m_connectionName);
    if (const QString& lock = sql::dialectOf(db).dayLock; !lock.isEmpty()) {
        QSqlQuery query = preparedQuery(db, lock);
        query.bindValue(0, dayKey);
        run(query, QStringLiteral("锁定当日销售额"));
    }
    QSqlQuery add = preparedQuery(db, QStringLiteral("UPDATE 业绩 SET 销售额 = coalesce(销售额, 0) + ? WHERE rowid = "
                                                     "(SELECT rowid FROM 业绩 WHERE 日期 = ? ORDER BY rowid LIMIT 1)"));
    add.bindValue(0, amount);
    add.bindValue(1, dayKey);
    run(add, QStringLiteral("记录当日销售额"));
    if (add.numRowsAffected() > 0)
        return;
    QSqlQuery insert = preparedQuery(db, QStringLiteral("INSERT INTO 业绩 (日期, 销售额) VALUES (?, ?)"));
    insert.bindValue(0, dayKey);
    insert.bindValue(1, amount);
    run(insert, QStringLiteral("记录当日销售额"));
}

double Store::takingsSumLike(const QString& pattern) {
    QSqlQuery query =
        preparedQuery(connection(m_connectionName),
                      QStringLiteral("SELECT 销售额 FROM 业绩 WHERE 日期 LIKE ? ORDER BY rowid"), Walk::ForwardOnly);
    query.bindValue(0, pattern);
    run(query, QStringLiteral("统计销售额"));
    double sum = 0;
    while (query.next())
        sum += numberIn(query.value(0), QStringLiteral("销售额"));
    return sum;
}

std::optional<double> Store::firstTakingsOf(const QString& dayKey) {
    QSqlQuery query = preparedQuery(connection(m_connectionName),
                                    QStringLiteral("SELECT 销售额 FROM 业绩 WHERE 日期 = ? ORDER BY rowid LIMIT 1"));
    query.bindValue(0, dayKey);
    run(query, QStringLiteral("读取当日销售额"));
    if (!query.next())
        return std::nullopt;
    return numberIn(query.value(0), QStringLiteral("销售额"));
}

double Store::takingsSumAll() {
    QSqlQuery query = preparedQuery(connection(m_connectionName),
                                    QStringLiteral("SELECT 销售额 FROM 业绩 ORDER BY rowid"), Walk::ForwardOnly);
    run(query, QStringLiteral("统计销售额"));
    double sum = 0;
    while (query.next())
        sum += numberIn(query.value(0), QStringLiteral("销售额"));
    return sum;
}

qint64 Store::articleCount() {
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!query.exec(QStringLiteral("SELECT count(*) FROM 商品")))
        fail(QStringLiteral("统计商品"), query.lastError());
    query.next();
    return query.value(0).toLongLong();
}

void Store::forEachArticle(const std::function<void(const Article&)>& visit) {
    if (sql::engineOf(connection(m_connectionName)) == sql::Engine::Postgres)
        return forEachArticleOnServer(visit);
    SqliteStatement query(sqliteHandle(QSqlDatabase::database(m_connectionName, false)),
                          "SELECT rowid, 商品编号, 商品名, 单价 FROM 商品 WHERE rowid > ? ORDER BY rowid LIMIT ?",
                          QStringLiteral("读取商品"));
    qint64 after = std::numeric_limits<qint64>::min();
    std::vector<Article> chunk;
    chunk.reserve(readChunk);
    do {
        chunk.clear();
        sqlite3_bind_int64(query.get(), 1, after);
        sqlite3_bind_int(query.get(), 2, readChunk);
        while (query.step()) {
            after = sqlite3_column_int64(query.get(), 0);
            chunk.push_back(
                {query.number(1, QStringLiteral("商品编号")), query.text(2), query.number(3, QStringLiteral("单价"))});
        }
        // The read ends before the visitor runs: a slow visitor never holds the till up.
        query.reset();
        for (const Article& article : chunk)
            visit(article);
    } while (chunk.size() == size_t(readChunk));
}

std::vector<double> Store::existingGoodsNumbers(const std::vector<double>& sortedNumbers) {
    if (sortedNumbers.empty())
        return {};
    // Reading the whole catalogue's numbers is cheaper than one lookup each when the
    // catalogue is not larger than the list.
    if (articleCount() <= qint64(sortedNumbers.size()))
        return numbersAmongAll(sortedNumbers);
    return numbersLookedUp(sortedNumbers);
}

std::vector<double> Store::numbersAmongAll(const std::vector<double>& sortedNumbers) {
    std::vector<double> all;
    if (sql::engineOf(connection(m_connectionName)) == sql::Engine::Postgres)
        forEachArticleOnServer([&](const Article& article) { all.push_back(article.number); });
    else
        all = allGoodsNumbers();
    std::sort(all.begin(), all.end());
    std::vector<double> found;
    std::set_intersection(sortedNumbers.begin(), sortedNumbers.end(), all.begin(), all.end(),
                          std::back_inserter(found));
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

std::vector<double> Store::allGoodsNumbers() {
    SqliteStatement query(sqliteHandle(QSqlDatabase::database(m_connectionName, false)),
                          "SELECT rowid, 商品编号 FROM 商品 WHERE rowid > ? ORDER BY rowid LIMIT ?",
                          QStringLiteral("读取商品编号"));
    std::vector<double> all;
    qint64 after = std::numeric_limits<qint64>::min();
    int rows = 0;
    do {
        sqlite3_bind_int64(query.get(), 1, after);
        sqlite3_bind_int(query.get(), 2, readChunk);
        rows = 0;
        while (query.step()) {
            after = sqlite3_column_int64(query.get(), 0);
            all.push_back(query.number(1, QStringLiteral("商品编号")));
            ++rows;
        }
        query.reset();
    } while (rows == readChunk);
    return all;
}

// The same chunks as on SQLite, through Qt.
void Store::forEachArticleOnServer(const std::function<void(const Article&)>& visit) {
    QSqlQuery query = preparedQuery(
        connection(m_connectionName),
        QStringLiteral("SELECT rowid, 商品编号, 商品名, 单价 FROM 商品 WHERE rowid > ? ORDER BY rowid LIMIT ?"),
        Walk::ForwardOnly);
    qint64 after = std::numeric_limits<qint64>::min();
    std::vector<Article> chunk;
    do {
        chunk.clear();
        query.bindValue(0, after);
        query.bindValue(1, readChunk);
        run(query, QStringLiteral("读取商品"));
        while (query.next()) {
            after = query.value(0).toLongLong();
            chunk.push_back({numberIn(query.value(1), QStringLiteral("商品编号")), query.value(2).toString(),
                             numberIn(query.value(3), QStringLiteral("单价"))});
        }
        query.finish();
        for (const Article& article : chunk)
            visit(article);
    } while (chunk.size() == size_t(readChunk));
}

std::vector<double> Store::numbersLookedUp(const std::vector<double>& sortedNumbers) {
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    std::vector<double> found;
    for (size_t start = 0; start < sortedNumbers.size(); start += readChunk) {
        // One read transaction per chunk, unless the import's own transaction is open.
        const bool ownTransaction = !m_import;
        if (ownTransaction && !db.transaction())
            fail(QStringLiteral("查找商品"), db.lastError());
        const size_t end = std::min(sortedNumbers.size(), start + readChunk);
        for (size_t i = start; i < end; ++i)
            if (findArticle(sortedNumbers[i]))
                found.push_back(sortedNumbers[i]);
        if (ownTransaction && !db.commit())
            fail(QStringLiteral("查找商品"), db.lastError());
    }
    return found;
}

qint64 Store::dataVersion() {
    // A server keeps no such count: the version changes at every call, so that an import
    // always looks the numbers up again inside its transaction.
    if (sql::engineOf(connection(m_connectionName)) == sql::Engine::Postgres)
        return ++m_serverVersion;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!query.exec(QStringLiteral("PRAGMA data_version")))
        fail(QStringLiteral("读取数据库版本"), query.lastError());
    query.next();
    return query.value(0).toLongLong();
}

namespace {

// A page cache that holds a large import's changes until the commit. With SQLite's 2 MiB
// the transaction spills pages into the file midway, which takes the exclusive lock (the till
// could then not even read) and syncs the journal at every spill. Pages are taken as needed.
constexpr int importCacheKiB = 128 * 1024;

void restoreCache(const QSqlDatabase& db, int previousCache) {
    if (sql::engineOf(db) == sql::Engine::Sqlite)
        runText(db, QStringLiteral("PRAGMA cache_size = %1").arg(previousCache));
}

} // namespace

void Store::beginImport() {
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    const sql::Dialect& dialect = sql::dialectOf(db);
    int previousCache = 0;
    if (dialect.engine == sql::Engine::Sqlite) {
        QSqlQuery cache(db);
        if (!cache.exec(QStringLiteral("PRAGMA cache_size")) || !cache.next())
            fail(QStringLiteral("读取缓存大小"), cache.lastError());
        previousCache = cache.value(0).toInt();
        cache.finish();
        runText(db, QStringLiteral("PRAGMA cache_size = %1").arg(-importCacheKiB));
    }
    // The write lock is taken now, so that no later statement of the import can be refused
    // for a lock the till holds (it waits instead), and no till adds an article between the
    // import's lookup and its commit.
    runText(db, dialect.beginWrite);
    try {
        if (!dialect.catalogueLock.isEmpty())
            runText(db, dialect.catalogueLock);
        m_import = std::make_unique<ImportStatements>(db);
        m_import->previousCache = previousCache;
    } catch (const Failure&) {
        runText(db, QStringLiteral("ROLLBACK"));
        throw;
    }
}

void Store::addImportedArticle(const Article& article) {
    if (!m_import->add) {
        QSqlQuery& query = m_import->addOnServer;
        query.bindValue(0, article.number);
        query.bindValue(1, article.name);
        query.bindValue(2, article.price);
        run(query, QStringLiteral("导入商品"));
        return;
    }
    sqlite3_stmt* add = m_import->add->get();
    const QByteArray name = article.name.toUtf8();
    sqlite3_bind_double(add, 1, article.number);
    sqlite3_bind_text(add, 2, name.constData(), int(name.size()), SQLITE_STATIC);
    sqlite3_bind_double(add, 3, article.price);
    m_import->add->step();
    m_import->add->reset();
}

bool Store::replaceImportedArticle(const Article& article) {
    QSqlQuery& query = m_import->replace;
    query.bindValue(0, article.name);
    query.bindValue(1, article.price);
    query.bindValue(2, article.number);
    run(query, QStringLiteral("更新商品"));
    return query.numRowsAffected() > 0;
}

void Store::commitImport() {
    const int previousCache = m_import->previousCache;
    m_import.reset();
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("COMMIT"))) {
        const QSqlError error = query.lastError();
        // SQLite may have ended the transaction itself; a second ROLLBACK then fails harmlessly.
        query.exec(QStringLiteral("ROLLBACK"));
        restoreCache(db, previousCache);
        fail(QStringLiteral("提交导入"), error);
    }
    restoreCache(db, previousCache);
}

void Store::rollbackImport() {
    if (!m_import)
        return;
    const int previousCache = m_import->previousCache;
    m_import.reset();
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    runText(db, QStringLiteral("ROLLBACK"));
    restoreCache(db, previousCache);
}
