#include "store/store.h"

#include "core/failure.h"
#include "store/addedtables.h"
#include "store/engine.h"
#include "store/journalstatements.h"
#include "store/serveraddress.h"
#include "store/sqlitestatement.h"
#include "store/sqlsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <QUuid>
#include <QVariant>

namespace {

using sql::connection;
using sql::fail;
using sql::numberIn;
using sql::prepared;
using sql::run;
using sql::runText;
using sql::Walk;

const auto pendingLinesSql =
    QStringLiteral("SELECT t.rowid, t.商品编号, t.数量, g.商品名, g.单价, g.rowid IS NOT NULL AS found "
                   "FROM 临时 t LEFT JOIN 商品 g "
                   "ON g.rowid = (SELECT rowid FROM 商品 WHERE 商品编号 = t.商品编号 ORDER BY rowid LIMIT 1) "
                   "WHERE t.操作员 = ? ORDER BY t.rowid");
// The scale labels' lines, in the order of their row identity. A statement of their own: one
// joined to the lines of 临时 costs the scan's rebuild more than a second lookup on an index.
const auto weighedLinesSql =
    QStringLiteral("SELECT w.行号, w.商品编号, w.重量 IS NOT NULL, w.重量, w.金额, g.商品名, g.单价, "
                   "g.rowid IS NOT NULL AS found FROM 称重临时 w LEFT JOIN 商品 g "
                   "ON g.rowid = (SELECT rowid FROM 商品 WHERE 商品编号 = w.商品编号 ORDER BY rowid LIMIT 1) "
                   "WHERE w.操作员 = ? ORDER BY w.行号");
const auto findArticleSql =
    QStringLiteral("SELECT 商品编号, 商品名, 单价 FROM 商品 WHERE 商品编号 = ? ORDER BY rowid LIMIT 1");
const auto findPendingLineSql =
    QStringLiteral("SELECT rowid FROM 临时 WHERE 商品编号 = ? AND 操作员 = ? ORDER BY rowid LIMIT 1");
const auto insertPendingLineSql = QStringLiteral("INSERT INTO 临时 (商品编号, 操作员, 数量) VALUES (?, ?, ?)");
const auto countUpPendingLineSql = QStringLiteral("UPDATE 临时 SET 数量 = coalesce(数量, 0) + ? WHERE rowid = ?");
const auto deletePendingLinesSql = QStringLiteral("DELETE FROM 临时 WHERE 操作员 = ?");
const auto deleteWeighedLinesSql = QStringLiteral("DELETE FROM 称重临时 WHERE 操作员 = ?");
const auto addToTakingsSql = QStringLiteral("UPDATE 业绩 SET 销售额 = coalesce(销售额, 0) + ? WHERE rowid = "
                                            "(SELECT rowid FROM 业绩 WHERE 日期 = ? ORDER BY rowid LIMIT 1)");
const auto insertTakingsSql = QStringLiteral("INSERT INTO 业绩 (日期, 销售额) VALUES (?, ?)");

// The schema of an empty shop; indexes serve the lookups by goods number, operator and day.
// %1 is the row identity column, %2 the number type, %3 the row identity in an index that
// serves "the first row with this value" (sql::forEngine).
const char* const schema[] = {
    "CREATE TABLE 商品 (%1商品编号 %2, 商品名 TEXT, 单价 %2)",
    "CREATE INDEX 商品_商品编号 ON 商品 (商品编号%3)",
    "CREATE TABLE 临时 (%1商品编号 %2, 操作员 TEXT, 数量 INTEGER)",
    "CREATE INDEX 临时_商品编号 ON 临时 (商品编号%3)",
    "CREATE INDEX 临时_操作员 ON 临时 (操作员)",
    "CREATE TABLE 业绩 (%1日期 TEXT, 销售额 %2)",
    "CREATE INDEX 业绩_日期 ON 业绩 (日期%3)",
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

// The tables and indexes in one transaction: when one fails, none is left.
void createSchema(QSqlDatabase& db, const QString& path) {
    const QString what = QStringLiteral("无法创建数据库: ") + path;
    sql::Transaction tables(db, what, sql::Transaction::Begin::Deferred);
    QStringList statements;
    for (const char* statement : schema)
        statements << QString::fromUtf8(statement);
    for (int set = 0; set < int(sql::AddedTables::Count); ++set)
        statements << sql::tableSet(sql::AddedTables(set)).schema;
    for (const QString& statement : statements) {
        QSqlQuery query(db);
        if (!query.exec(sql::forEngine(statement, sql::dialectOf(db)))) {
            const QSqlError error = query.lastError();
            query.finish();
            fail(what + QStringLiteral("\n") + statement, error);
        }
    }
    tables.commit();
    // The index of the names in a transaction of its own: a server that refuses the trigram
    // extension keeps a shop that searches without it.
    try {
        sql::Transaction transaction(db, what);
        for (const QString& statement : sql::dialectOf(db).nameIndexSchema)
            sql::runText(db, statement);
        transaction.commit();
    } catch (const Failure&) {
    }
}

} // namespace

// The statements of the scan path and of a settlement, prepared once when the connection
// opens and run many times. On a server a statement prepared for one call costs two more
// round trips (its preparation and its release), and a settlement's run inside the lock on
// the day's takings.
struct Store::Statements {
    Statements(const QSqlDatabase& db, bool withWeighed)
        : withWeighed(withWeighed), pendingLines(prepared(db, pendingLinesSql, Walk::ForwardOnly)),
          findArticle(prepared(db, findArticleSql, Walk::ForwardOnly)),
          findPendingLine(prepared(db, findPendingLineSql, Walk::ForwardOnly)),
          insertPendingLine(prepared(db, insertPendingLineSql)),
          countUpPendingLine(prepared(db, countUpPendingLineSql)),
          deletePendingLines(prepared(db, deletePendingLinesSql)), addToTakings(prepared(db, addToTakingsSql)),
          insertTakings(prepared(db, insertTakingsSql)) {
        if (const QString& lock = sql::dialectOf(db).dayLock; !lock.isEmpty())
            dayLock = prepared(db, lock);
        if (withWeighed) {
            weighedLines = prepared(db, weighedLinesSql, Walk::ForwardOnly);
            deleteWeighedLines = prepared(db, deleteWeighedLinesSql);
        }
        if (sql::engineOf(db) == sql::Engine::Sqlite) {
            pendingLinesOnFile = std::make_unique<sql::SqliteStatement>(
                sql::sqliteHandle(db), pendingLinesSql.toUtf8().constData(), QStringLiteral("读取待结算商品"));
            if (withWeighed)
                weighedLinesOnFile = std::make_unique<sql::SqliteStatement>(
                    sql::sqliteHandle(db), weighedLinesSql.toUtf8().constData(), QStringLiteral("读取称重商品"));
        }
    }

    // The database holds the scale labels' lines.
    bool withWeighed;
    QSqlQuery pendingLines;
    QSqlQuery findArticle;
    QSqlQuery findPendingLine;
    QSqlQuery insertPendingLine;
    QSqlQuery countUpPendingLine;
    QSqlQuery deletePendingLines;
    std::optional<QSqlQuery> weighedLines;
    std::optional<QSqlQuery> deleteWeighedLines;
    QSqlQuery addToTakings;
    QSqlQuery insertTakings;
    // Only where the engine needs a lock of its own to create the day's row once.
    std::optional<QSqlQuery> dayLock;
    // The list is read back after every scan: on the file through SQLite's own statement,
    // where Qt's work per value would cost as much as the query.
    std::unique_ptr<sql::SqliteStatement> pendingLinesOnFile;
    std::unique_ptr<sql::SqliteStatement> weighedLinesOnFile;
};

Store::Store(BeforeSchemaChange beforeSchemaChange)
    : m_connectionName(QStringLiteral("shop-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_beforeSchemaChange(std::move(beforeSchemaChange)) {}

Store::~Store() {
    if (m_import) {
        try {
            rollbackImport();
        } catch (const Failure&) {
            // The connection closes below; SQLite undoes an open transaction then anyway.
        }
    }
    m_statements.reset();
    m_journalStatements.reset();
    if (QSqlDatabase::contains(m_connectionName)) {
        connection(m_connectionName).close();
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
        options << key + u'=' + quotedConnectionValue(value);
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
        connection(name).close();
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
    m_copyKept = false;
    openAddedTables(access);
    openNameIndex(access);
    m_statements = std::make_unique<Statements>(db, weighedLinesOn());
}

namespace {

TablesState tablesState(sql::SetState state) {
    switch (state) {
    case sql::SetState::Present:
        return TablesState::Present;
    case sql::SetState::Added:
        return TablesState::Added;
    case sql::SetState::Off:
        break;
    }
    return TablesState::Off;
}

} // namespace

// The one place where the shape changes: the file's copy first, and one that fails leaves the
// shape as it is.
void Store::openAddedTables(Access access) {
    const QSqlDatabase db = connection(m_connectionName);
    const std::vector<sql::SetState> states =
        sql::openAddedTables(db, access == Access::ReadWrite, [this] { keepCopyBeforeSchemaChange(); });
    m_journal = tablesState(states.at(size_t(sql::AddedTables::Journal)));
    m_heldSales = tablesState(states.at(size_t(sql::AddedTables::HeldSales)));
    m_weighed = tablesState(states.at(size_t(sql::AddedTables::Weighed)));
    m_journalStatements = journalOn() ? std::make_unique<JournalStatements>(db) : nullptr;
}

// Once for all the changes of one opening, the tables and the index of the names alike.
void Store::keepCopyBeforeSchemaChange() {
    if (m_copyKept)
        return;
    if (m_beforeSchemaChange && !isServerUri(m_path))
        m_beforeSchemaChange(m_path);
    m_copyKept = true;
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

namespace {

template <typename Rows> void readPendingLines(Rows& rows, QList<PendingLine>& lines) {
    while (rows.step()) {
        PendingLine line;
        line.line = {false, rows.integer(0)};
        line.number = rows.number(1, QStringLiteral("商品编号"));
        line.quantity = rows.number(2, QStringLiteral("数量"));
        if (rows.integer(5) != 0)
            line.article = Article{line.number, rows.text(3), rows.number(4, QStringLiteral("单价"))};
        lines.append(std::move(line));
    }
}

// A label's quantity is its weight, or 1 for a label without one.
template <typename Rows> void readWeighedLines(Rows& rows, QList<PendingLine>& lines) {
    while (rows.step()) {
        PendingLine line;
        line.line = {true, rows.integer(0)};
        line.number = rows.number(1, QStringLiteral("商品编号"));
        Weighing weighing;
        if (rows.integer(2) != 0)
            weighing.kilograms = rows.number(3, QStringLiteral("重量"));
        weighing.amount = rows.number(4, QStringLiteral("金额"));
        line.quantity = weighing.kilograms.value_or(1);
        line.weighing = weighing;
        if (rows.integer(7) != 0)
            line.article = Article{line.number, rows.text(5), rows.number(6, QStringLiteral("单价"))};
        lines.append(std::move(line));
    }
}

// One statement's rows read by read into lines, on SQLite's own handle where there is one.
template <typename Read>
void readLines(sql::SqliteStatement* onFile, QSqlQuery& query, const QString& operatorName, QList<PendingLine>& lines,
               Read read) {
    if (onFile) {
        const sql::SqliteStatement::Run reading(*onFile);
        onFile->bindText(1, operatorName);
        read(*onFile, lines);
        return;
    }
    query.bindValue(0, operatorName);
    run(query, QStringLiteral("读取待结算商品"));
    sql::QtRows rows(query);
    read(rows, lines);
    query.finish();
}

} // namespace

QList<PendingLine> Store::pendingLines(const QString& operatorName) {
    QList<PendingLine> lines;
    readLines(m_statements->pendingLinesOnFile.get(), m_statements->pendingLines, operatorName, lines,
              [](auto& rows, QList<PendingLine>& into) { readPendingLines(rows, into); });
    if (m_statements->weighedLines)
        readLines(m_statements->weighedLinesOnFile.get(), *m_statements->weighedLines, operatorName, lines,
                  [](auto& rows, QList<PendingLine>& into) { readWeighedLines(rows, into); });
    return lines;
}

int Store::pendingLineCount(const QString& operatorName) {
    QSqlQuery query =
        prepared(connection(m_connectionName),
                 m_statements->withWeighed ? QStringLiteral("SELECT (SELECT count(*) FROM 临时 WHERE 操作员 = ?) + "
                                                            "(SELECT count(*) FROM 称重临时 WHERE 操作员 = ?)")
                                           : QStringLiteral("SELECT count(*) FROM 临时 WHERE 操作员 = ?"));
    query.bindValue(0, operatorName);
    if (m_statements->withWeighed)
        query.bindValue(1, operatorName);
    run(query, QStringLiteral("统计待结算商品"));
    if (!query.next())
        fail(QStringLiteral("统计待结算商品"), query.lastError());
    return query.value(0).toInt();
}

void Store::deletePendingLines(const QString& operatorName) {
    QSqlQuery& query = m_statements->deletePendingLines;
    query.bindValue(0, operatorName);
    run(query, QStringLiteral("删除待结算商品"));
    if (m_statements->deleteWeighedLines) {
        m_statements->deleteWeighedLines->bindValue(0, operatorName);
        run(*m_statements->deleteWeighedLines, QStringLiteral("删除待结算商品"));
    }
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

void Store::insertPendingLine(double goodsNumber, const QString& operatorName, int quantity) {
    QSqlQuery& query = m_statements->insertPendingLine;
    query.bindValue(0, goodsNumber);
    query.bindValue(1, operatorName);
    query.bindValue(2, quantity);
    run(query, QStringLiteral("加入待结算商品"));
}

void Store::countUpPendingLine(RowId line, int by) {
    QSqlQuery& query = m_statements->countUpPendingLine;
    query.bindValue(0, by);
    query.bindValue(1, line);
    run(query, QStringLiteral("增加商品数量"));
}

void Store::setPendingQuantity(RowId line, int quantity) {
    QSqlQuery query =
        prepared(connection(m_connectionName), QStringLiteral("UPDATE 临时 SET 数量 = ? WHERE rowid = ?"));
    query.bindValue(0, quantity);
    query.bindValue(1, line);
    run(query, QStringLiteral("修改商品数量"));
}

void Store::deletePendingLine(PendingLineId line) {
    QSqlQuery query =
        prepared(connection(m_connectionName), line.weighed ? QStringLiteral("DELETE FROM 称重临时 WHERE 行号 = ?")
                                                            : QStringLiteral("DELETE FROM 临时 WHERE rowid = ?"));
    query.bindValue(0, line.row);
    run(query, QStringLiteral("删除待结算商品"));
}

std::optional<Article> Store::findArticle(double goodsNumber) {
    QSqlQuery& query = m_statements->findArticle;
    // Finished also when a row cannot be read: a statement left running holds the file's lock.
    const auto finish = qScopeGuard([&query] { query.finish(); });
    query.bindValue(0, goodsNumber);
    run(query, QStringLiteral("查找商品"));
    std::optional<Article> article;
    if (query.next())
        article = articleFrom(query);
    return article;
}

void Store::insertArticle(const Article& article) {
    QSqlQuery query = prepared(connection(m_connectionName),
                               QStringLiteral("INSERT INTO 商品 (商品编号, 商品名, 单价) VALUES (?, ?, ?)"));
    query.bindValue(0, article.number);
    query.bindValue(1, article.name);
    query.bindValue(2, article.price);
    run(query, QStringLiteral("加入商品"));
}

bool Store::updateArticle(double goodsNumber, const QString& name, double price) {
    QSqlQuery query =
        prepared(connection(m_connectionName),
                 QStringLiteral("UPDATE 商品 SET 商品名 = ?, 单价 = ? "
                                "WHERE rowid = (SELECT rowid FROM 商品 WHERE 商品编号 = ? ORDER BY rowid LIMIT 1)"));
    query.bindValue(0, name);
    query.bindValue(1, price);
    query.bindValue(2, goodsNumber);
    run(query, QStringLiteral("修改商品"));
    return query.numRowsAffected() > 0;
}

void Store::deleteArticles(double goodsNumber) {
    QSqlQuery query = prepared(connection(m_connectionName), QStringLiteral("DELETE FROM 商品 WHERE 商品编号 = ?"));
    query.bindValue(0, goodsNumber);
    run(query, QStringLiteral("删除商品"));
}

void Store::addTakings(const QString& dayKey, double amount) {
    sql::Transaction transaction(connection(m_connectionName), QStringLiteral("记录当日销售额"));
    addTakingsInTransaction(dayKey, amount);
    transaction.commit();
}

// One statement adds to the day's first row, so that a till settling at the same moment
// cannot overwrite the sum. Only the day's first sale creates the row: under the day lock,
// after looking again, so that it is created once. Every later sale locks nothing but the
// row itself, from its update to its commit.
void Store::addTakingsInTransaction(const QString& dayKey, double amount) {
    if (addToFirstTakings(dayKey, amount))
        return;
    if (std::optional<QSqlQuery>& lock = m_statements->dayLock) {
        lock->bindValue(0, dayKey);
        run(*lock, QStringLiteral("锁定当日销售额"));
        lock->finish();
        if (addToFirstTakings(dayKey, amount))
            return;
    }
    QSqlQuery& insert = m_statements->insertTakings;
    insert.bindValue(0, dayKey);
    insert.bindValue(1, amount);
    run(insert, QStringLiteral("记录当日销售额"));
}

bool Store::addToFirstTakings(const QString& dayKey, double amount) {
    QSqlQuery& add = m_statements->addToTakings;
    add.bindValue(0, amount);
    add.bindValue(1, dayKey);
    run(add, QStringLiteral("记录当日销售额"));
    return add.numRowsAffected() > 0;
}

double Store::takingsSumLike(const QString& pattern) {
    QSqlQuery query =
        prepared(connection(m_connectionName),
                 QStringLiteral("SELECT 销售额 FROM 业绩 WHERE 日期 LIKE ? ORDER BY rowid"), Walk::ForwardOnly);
    query.bindValue(0, pattern);
    run(query, QStringLiteral("统计销售额"));
    double sum = 0;
    while (query.next())
        sum += numberIn(query.value(0), QStringLiteral("销售额"));
    return sum;
}

std::optional<double> Store::firstTakingsOf(const QString& dayKey) {
    QSqlQuery query = prepared(connection(m_connectionName),
                               QStringLiteral("SELECT 销售额 FROM 业绩 WHERE 日期 = ? ORDER BY rowid LIMIT 1"));
    query.bindValue(0, dayKey);
    run(query, QStringLiteral("读取当日销售额"));
    if (!query.next())
        return std::nullopt;
    return numberIn(query.value(0), QStringLiteral("销售额"));
}

double Store::takingsSumAll() {
    QSqlQuery query = prepared(connection(m_connectionName), QStringLiteral("SELECT 销售额 FROM 业绩 ORDER BY rowid"),
                               Walk::ForwardOnly);
    run(query, QStringLiteral("统计销售额"));
    double sum = 0;
    while (query.next())
        sum += numberIn(query.value(0), QStringLiteral("销售额"));
    return sum;
}

QMap<QString, double> Store::takingsByDay() {
    QSqlQuery query = prepared(connection(m_connectionName),
                               QStringLiteral("SELECT 日期, 销售额 FROM 业绩 ORDER BY rowid"), Walk::ForwardOnly);
    run(query, QStringLiteral("读取销售额"));
    QMap<QString, double> days;
    while (query.next())
        days[query.value(0).toString()] += numberIn(query.value(1), QStringLiteral("销售额"));
    // A damaged page ends the rows early: the sums would be short.
    if (query.lastError().isValid())
        fail(QStringLiteral("读取销售额"), query.lastError());
    return days;
}
