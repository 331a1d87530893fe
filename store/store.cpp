#include "store/store.h"

#include "core/failure.h"
#include "store/addedtables.h"
#include "store/chainstatements.h"
#include "store/connection.h"
#include "store/engine.h"
#include "store/journalstatements.h"
#include "store/paymentsschema.h"
#include "store/pendingarticles.h"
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
const auto pendingDiscountSql = QStringLiteral("SELECT 折扣, 金额 FROM 临时优惠 WHERE 操作员 = ?");
const auto deletePendingDiscountSql = QStringLiteral("DELETE FROM 临时优惠 WHERE 操作员 = ?");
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
            fail(what, error, statement);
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
    Statements(const QSqlDatabase& db, bool withWeighed, bool withPayments)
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
        if (withPayments) {
            pendingDiscount = prepared(db, pendingDiscountSql, Walk::ForwardOnly);
            deletePendingDiscount = prepared(db, deletePendingDiscountSql);
        }
        if (sql::engineOf(db) == sql::Engine::Sqlite) {
            pendingArticles = std::make_unique<sql::PendingArticles>(sql::sqliteHandle(db));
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
    // Where the database keeps the pending sale's discount.
    std::optional<QSqlQuery> pendingDiscount;
    std::optional<QSqlQuery> deletePendingDiscount;
    QSqlQuery addToTakings;
    QSqlQuery insertTakings;
    // Only where the engine needs a lock of its own to create the day's row once.
    std::optional<QSqlQuery> dayLock;
    // The list is read back after every scan: on the file through SQLite's own statements,
    // where Qt's work per value would cost as much as the query, and with the articles kept
    // while nothing has changed them.
    std::unique_ptr<sql::PendingArticles> pendingArticles;
    std::unique_ptr<sql::SqliteStatement> weighedLinesOnFile;
};

Store::Store(BeforeSchemaChange beforeSchemaChange)
    : m_link(std::make_unique<sql::ShopConnection>(QStringLiteral("shop-") +
                                                   QUuid::createUuid().toString(QUuid::WithoutBraces))),
      m_beforeSchemaChange(std::move(beforeSchemaChange)) {}

Store::~Store() {
    if (m_import) {
        try {
            rollbackImport();
        } catch (const Failure&) {
            // The connection closes below; SQLite undoes an open transaction then anyway.
        }
    }
    dropStatements();
}

namespace {

// Runs with a connection of its own to the database at path, closed and removed afterwards.
template <typename Work> void withConnection(const QString& path, Work work) {
    const QString name = QStringLiteral("new-shop-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    try {
        {
            QSqlDatabase db;
            if (isServerUri(path)) {
                db = sql::connectToServer(name, parseServerUri(path));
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
    return query.exec(QStringLiteral("SELECT 商品编号, 商品名, 单价 FROM 商品 LIMIT 0"));
}

} // namespace

void Store::open(const QString& path, Access access, const ServerWaits& waits) {
    m_link->open(path, access, waits);
    m_path = path;
    m_copyKept = false;
    sql::RoundTripWatch::Armed armed = m_link->watchAnswers();
    openAddedTables(access);
    openNameIndex(access);
    prepareStatements();
}

void Store::setReconnected(std::function<void(const QString&)> reconnected) {
    m_link->setReconnected(std::move(reconnected));
}

QSqlDatabase Store::db() const {
    return m_link->db();
}

void Store::dropStatements() {
    m_statements.reset();
    m_journalStatements.reset();
    m_chainStatements.reset();
    m_import.reset();
}

// The statements the connection has prepared are its own: a new connection prepares them again.
void Store::prepareStatements() {
    dropStatements();
    if (journalOn())
        m_journalStatements = std::make_unique<JournalStatements>(db(), paymentsOn());
    if (chainOn())
        m_chainStatements = std::make_unique<ChainStatements>(db());
    m_statements = std::make_unique<Statements>(db(), weighedLinesOn(), paymentsOn());
}

void Store::operation(const QString& name, Rerun rerun, const std::function<void()>& work) {
    if (m_link->heldByThisThread()) {
        work();
        return;
    }
    // A file answers at once or within its busy timeout: only a server's waits are handed over.
    if (m_waits && m_link->dialect().connectionCanBeLost)
        m_waits->run(name, [&] { attempt(name, rerun, work); });
    else
        attempt(name, rerun, work);
}

void Store::attempt(const QString& name, Rerun rerun, const std::function<void()>& work) {
    const sql::ShopConnection::Hold hold(*m_link);
    for (int run = 1;; ++run) {
        try {
            if (m_link->isLost()) {
                // Dropped while the old connection is gone, so that none is released on the new one.
                dropStatements();
                m_link->reopen(name);
                prepareStatements();
            }
        } catch (const ServerUnreachable&) {
            throw;
        } catch (const Failure& failure) {
            if (m_link->lostWith(failure))
                throw ServerUnreachable(m_link->unreachableMessage(name));
            throw;
        }
        sql::RoundTripWatch::Armed armed = m_link->watchAnswers();
        try {
            work();
            return;
        } catch (const sql::StatementTimedOut&) {
            throw ServerUnreachable(m_link->unreachableMessage(name, m_link->waits().statementMs));
        } catch (const Failure& failure) {
            armed.pause();
            if (!m_link->lostWith(failure)) {
                // A statement that named nothing is named by its operation.
                if (const auto* failed = dynamic_cast<const sql::StatementFailed*>(&failure);
                    failed && !failed->named())
                    throw sql::StatementFailed(name, failed->reason());
                throw;
            }
            // What reached the server before the connection went is not known, except for a
            // read, which changed nothing, and a transaction that never began.
            const bool nothingWritten =
                rerun == Rerun::Reads ||
                (rerun == Rerun::WritesNotBegun && dynamic_cast<const sql::TransactionNotBegun*>(&failure));
            if (armed.cut() || run > 1 || !nothingWritten)
                throw ServerUnreachable(m_link->unreachableMessage(name, armed.cut() ? m_link->waits().answerMs : 0));
        }
    }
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
    const QSqlDatabase db = this->db();
    const std::vector<sql::SetState> states =
        sql::openAddedTables(db, access == Access::ReadWrite, [this] { keepCopyBeforeSchemaChange(); });
    m_journal = tablesState(states.at(size_t(sql::AddedTables::Journal)));
    m_heldSales = tablesState(states.at(size_t(sql::AddedTables::HeldSales)));
    m_weighed = tablesState(states.at(size_t(sql::AddedTables::Weighed)));
    m_payments = tablesState(states.at(size_t(sql::AddedTables::Payments)));
    // The chain stands only beside the journal it chains.
    m_chain = journalOn() ? tablesState(states.at(size_t(sql::AddedTables::Chain))) : TablesState::Off;
    m_heldWaiting = tablesState(states.at(size_t(sql::AddedTables::HeldWaiting)));
    // A return is against a sale of the journal, and settles under its rule.
    m_returns = journalOn() ? tablesState(states.at(size_t(sql::AddedTables::Returns))) : TablesState::Off;
    // The named tenders a return gives back to are those the sales kept one by one.
    m_returnTenders = returnsOn() && paymentsOn() ? tablesState(states.at(size_t(sql::AddedTables::ReturnTenders)))
                                                  : TablesState::Off;
    // A shift counts the journal's sales.
    m_shifts = journalOn() ? tablesState(states.at(size_t(sql::AddedTables::Shifts))) : TablesState::Off;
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
    operation(QStringLiteral("读取待结算商品"), Rerun::Reads, [&] {
        lines.clear();
        if (m_statements->pendingArticles)
            m_statements->pendingArticles->readLines(operatorName, lines);
        else
            readLines(nullptr, m_statements->pendingLines, operatorName, lines,
                      [](auto& rows, QList<PendingLine>& into) { readPendingLines(rows, into); });
        if (m_statements->weighedLines)
            readLines(m_statements->weighedLinesOnFile.get(), *m_statements->weighedLines, operatorName, lines,
                      [](auto& rows, QList<PendingLine>& into) { readWeighedLines(rows, into); });
    });
    return lines;
}

int Store::pendingLineCount(const QString& operatorName) {
    int result{};
    operation(QStringLiteral("统计待结算商品"), Rerun::Reads, [&] {
        QSqlQuery query = prepared(db(), m_statements->withWeighed
                                             ? QStringLiteral("SELECT (SELECT count(*) FROM 临时 WHERE 操作员 = ?) + "
                                                              "(SELECT count(*) FROM 称重临时 WHERE 操作员 = ?)")
                                             : QStringLiteral("SELECT count(*) FROM 临时 WHERE 操作员 = ?"));
        query.bindValue(0, operatorName);
        if (m_statements->withWeighed)
            query.bindValue(1, operatorName);
        run(query, QStringLiteral("统计待结算商品"));
        if (!query.next())
            fail(QStringLiteral("统计待结算商品"), query.lastError());
        result = query.value(0).toInt();
    });
    return result;
}

void Store::deletePendingLines(const QString& operatorName) {
    operation(QStringLiteral("删除待结算商品"), Rerun::WritesNotBegun, [&] {
        QSqlQuery& query = m_statements->deletePendingLines;
        query.bindValue(0, operatorName);
        run(query, QStringLiteral("删除待结算商品"));
        if (m_statements->deleteWeighedLines) {
            m_statements->deleteWeighedLines->bindValue(0, operatorName);
            run(*m_statements->deleteWeighedLines, QStringLiteral("删除待结算商品"));
        }
        // The discount belongs to the sale and goes with it.
        if (m_statements->deletePendingDiscount) {
            m_statements->deletePendingDiscount->bindValue(0, operatorName);
            run(*m_statements->deletePendingDiscount, QStringLiteral("删除待结算商品"));
        }
    });
}

std::optional<Discount> Store::pendingDiscount(const QString& operatorName) {
    std::optional<Discount> result{};
    operation(QStringLiteral("读取优惠"), Rerun::Reads, [&] {
        QSqlQuery& query = *m_statements->pendingDiscount;
        query.bindValue(0, operatorName);
        run(query, QStringLiteral("读取优惠"));
        std::optional<Discount> discount;
        if (query.next())
            discount = sql::discountFrom(query.value(0), query.value(1));
        query.finish();
        result = discount;
    });
    return result;
}

void Store::setPendingDiscount(const QString& operatorName, const std::optional<Discount>& discount) {
    operation(QStringLiteral("记录优惠"), Rerun::WritesNotBegun, [&] {
        const QSqlDatabase db = this->db();
        sql::Transaction transaction(db, QStringLiteral("记录优惠"));
        QSqlQuery& clear = *m_statements->deletePendingDiscount;
        clear.bindValue(0, operatorName);
        run(clear, QStringLiteral("记录优惠"));
        if (discount) {
            QSqlQuery insert =
                prepared(db, QStringLiteral("INSERT INTO 临时优惠 (操作员, 折扣, 金额) VALUES (?, ?, ?)"));
            insert.bindValue(0, operatorName);
            const QVariantList values = sql::discountValues(*discount);
            insert.bindValue(1, values.at(0));
            insert.bindValue(2, values.at(1));
            run(insert, QStringLiteral("记录优惠"));
        }
        transaction.commit();
    });
}

std::optional<Store::RowId> Store::findPendingLine(double goodsNumber, const QString& operatorName) {
    std::optional<RowId> result{};
    operation(QStringLiteral("查找待结算商品"), Rerun::Reads, [&] {
        QSqlQuery& query = m_statements->findPendingLine;
        query.bindValue(0, goodsNumber);
        query.bindValue(1, operatorName);
        run(query, QStringLiteral("查找待结算商品"));
        std::optional<RowId> line;
        if (query.next())
            line = query.value(0).toLongLong();
        query.finish();
        result = line;
    });
    return result;
}

void Store::insertPendingLine(double goodsNumber, const QString& operatorName, int quantity) {
    operation(QStringLiteral("加入待结算商品"), Rerun::WritesNotBegun, [&] {
        QSqlQuery& query = m_statements->insertPendingLine;
        query.bindValue(0, goodsNumber);
        query.bindValue(1, operatorName);
        query.bindValue(2, quantity);
        run(query, QStringLiteral("加入待结算商品"));
    });
}

void Store::countUpPendingLine(RowId line, int by) {
    operation(QStringLiteral("增加商品数量"), Rerun::WritesNotBegun, [&] {
        QSqlQuery& query = m_statements->countUpPendingLine;
        query.bindValue(0, by);
        query.bindValue(1, line);
        run(query, QStringLiteral("增加商品数量"));
    });
}

void Store::setPendingQuantity(RowId line, int quantity) {
    operation(QStringLiteral("修改商品数量"), Rerun::WritesNotBegun, [&] {
        QSqlQuery query = prepared(db(), QStringLiteral("UPDATE 临时 SET 数量 = ? WHERE rowid = ?"));
        query.bindValue(0, quantity);
        query.bindValue(1, line);
        run(query, QStringLiteral("修改商品数量"));
    });
}

void Store::deletePendingLine(PendingLineId line) {
    operation(QStringLiteral("删除待结算商品"), Rerun::WritesNotBegun, [&] {
        QSqlQuery query = prepared(db(), line.weighed ? QStringLiteral("DELETE FROM 称重临时 WHERE 行号 = ?")
                                                      : QStringLiteral("DELETE FROM 临时 WHERE rowid = ?"));
        query.bindValue(0, line.row);
        run(query, QStringLiteral("删除待结算商品"));
    });
}

std::optional<Article> Store::findArticle(double goodsNumber) {
    std::optional<Article> result{};
    operation(QStringLiteral("读取商品"), Rerun::Reads, [&] {
        QSqlQuery& query = m_statements->findArticle;
        // Finished also when a row cannot be read: a statement left running holds the file's lock.
        const auto finish = qScopeGuard([&query] { query.finish(); });
        query.bindValue(0, goodsNumber);
        run(query, QStringLiteral("查找商品"));
        std::optional<Article> article;
        if (query.next())
            article = articleFrom(query);
        result = article;
    });
    return result;
}

void Store::insertArticle(const Article& article) {
    operation(QStringLiteral("加入商品"), Rerun::WritesNotBegun, [&] {
        QSqlQuery query = prepared(db(), QStringLiteral("INSERT INTO 商品 (商品编号, 商品名, 单价) VALUES (?, ?, ?)"));
        query.bindValue(0, article.number);
        query.bindValue(1, article.name);
        query.bindValue(2, article.price);
        run(query, QStringLiteral("加入商品"));
    });
}

bool Store::updateArticle(double goodsNumber, const QString& name, double price) {
    bool result{};
    operation(QStringLiteral("修改商品"), Rerun::WritesNotBegun, [&] {
        QSqlQuery query = prepared(
            db(), QStringLiteral("UPDATE 商品 SET 商品名 = ?, 单价 = ? "
                                 "WHERE rowid = (SELECT rowid FROM 商品 WHERE 商品编号 = ? ORDER BY rowid LIMIT 1)"));
        query.bindValue(0, name);
        query.bindValue(1, price);
        query.bindValue(2, goodsNumber);
        run(query, QStringLiteral("修改商品"));
        result = query.numRowsAffected() > 0;
    });
    return result;
}

void Store::deleteArticles(double goodsNumber) {
    operation(QStringLiteral("删除商品"), Rerun::WritesNotBegun, [&] {
        QSqlQuery query = prepared(db(), QStringLiteral("DELETE FROM 商品 WHERE 商品编号 = ?"));
        query.bindValue(0, goodsNumber);
        run(query, QStringLiteral("删除商品"));
    });
}

void Store::addTakings(const QString& dayKey, double amount) {
    operation(QStringLiteral("记录当日销售额"), Rerun::WritesNotBegun, [&] {
        sql::Transaction transaction(db(), QStringLiteral("记录当日销售额"));
        addTakingsInTransaction(dayKey, amount);
        transaction.commit();
    });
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
    double result{};
    operation(QStringLiteral("统计销售额"), Rerun::Reads, [&] {
        QSqlQuery query = prepared(db(), QStringLiteral("SELECT 销售额 FROM 业绩 WHERE 日期 LIKE ? ORDER BY rowid"),
                                   Walk::ForwardOnly);
        query.bindValue(0, pattern);
        run(query, QStringLiteral("统计销售额"));
        double sum = 0;
        while (query.next())
            sum += numberIn(query.value(0), QStringLiteral("销售额"));
        result = sum;
    });
    return result;
}

std::optional<double> Store::firstTakingsOf(const QString& dayKey) {
    std::optional<double> result{};
    operation(QStringLiteral("读取当日销售额"), Rerun::Reads, [&] {
        QSqlQuery query =
            prepared(db(), QStringLiteral("SELECT 销售额 FROM 业绩 WHERE 日期 = ? ORDER BY rowid LIMIT 1"));
        query.bindValue(0, dayKey);
        run(query, QStringLiteral("读取当日销售额"));
        if (!query.next())
            return;
        result = numberIn(query.value(0), QStringLiteral("销售额"));
    });
    return result;
}

double Store::takingsSumAll() {
    double result{};
    operation(QStringLiteral("统计销售额"), Rerun::Reads, [&] {
        QSqlQuery query = prepared(db(), QStringLiteral("SELECT 销售额 FROM 业绩 ORDER BY rowid"), Walk::ForwardOnly);
        run(query, QStringLiteral("统计销售额"));
        double sum = 0;
        while (query.next())
            sum += numberIn(query.value(0), QStringLiteral("销售额"));
        result = sum;
    });
    return result;
}

QMap<QString, double> Store::takingsByDay() {
    QMap<QString, double> result{};
    operation(QStringLiteral("读取销售额"), Rerun::Reads, [&] {
        QSqlQuery query =
            prepared(db(), QStringLiteral("SELECT 日期, 销售额 FROM 业绩 ORDER BY rowid"), Walk::ForwardOnly);
        run(query, QStringLiteral("读取销售额"));
        QMap<QString, double> days;
        while (query.next())
            days[query.value(0).toString()] += numberIn(query.value(1), QStringLiteral("销售额"));
        // A damaged page ends the rows early: the sums would be short.
        if (query.lastError().isValid())
            fail(QStringLiteral("读取销售额"), query.lastError());
        result = days;
    });
    return result;
}
