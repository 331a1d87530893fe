// The journal's chain: 校验链 holds one row per finished record, 校验链起点 where the chain
// began. The content and the hash of a record are chainform's; this is where they are kept.
#include "store/chainschema.h"
#include "store/chainstatements.h"
#include "store/engine.h"
#include "store/sqlitestatement.h"
#include "store/sqlsupport.h"
#include "store/store.h"

#include <QHash>

#include <limits>

namespace {

using sql::prepared;
using sql::run;

// Both queries for finished records, in finishedBeforeChain and unchainedRecords, shut out rows in
// this state. They bind it together with 当班 for each kind of table, so neither query needs to know
// which kinds use which state.
const auto beingPrinted = QStringLiteral("打印中");
// A shift still open is no more finished than a record being printed.
const auto onShift = QStringLiteral("当班");

// The kinds of records the chain holds, the column that numbers each kind's table and the one
// that holds the time it finished; the table is named after the kind and keeps 日期 and 状态 as
// the sales do. A new kind of record joins the chain with a row here, its content in chainform
// and its reading in forEachChainLink.
struct ChainedTable {
    // Serves twice: spliced into SQL as the table's name, and stored or compared as 类别 in the
    // chain. The two must stay the same text.
    QString kind;
    QString numberColumn;
    QString timeColumn;
};

// The order here sets the order in which unchainedRecords lists the kinds. It has no effect on the
// chain's hashes, because chain::startEntry sorts the kinds itself.
const QList<ChainedTable>& chainedTables() {
    static const QList<ChainedTable> tables{{chain::saleKind, QStringLiteral("单号"), QStringLiteral("时间")},
                                            {chain::returnKind, QStringLiteral("退货号"), QStringLiteral("时间")},
                                            {chain::shiftKind, QStringLiteral("班次号"), QStringLiteral("结束")},
                                            {chain::cashMovementKind, QStringLiteral("号"), QStringLiteral("时间")}};
    return tables;
}

// A few thousand links at a time: their records are read by one statement per kind.
constexpr qint64 linksPerRead = 4000;

// Reads by position, so it holds only for a SELECT of linkColumns in their order. linksFrom and
// the values in insertLink follow the same order; change all of them together.
ChainLink linkFrom(const QSqlQuery& query) {
    return {query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toLongLong(),
            query.value(3).toString(),   query.value(4).toString(), query.value(5).toString()};
}

// A template so that one loop serves both SQLite's own statement and sql::QtRows: it asks of
// either only step(), integer() and text(). Rows are kept in the order the query gives them.
template <typename Rows> QList<ChainLink> linksFrom(Rows& rows) {
    QList<ChainLink> links;
    while (rows.step())
        links.append({rows.integer(0), rows.text(1), rows.integer(2), rows.text(3), rows.text(4), rows.text(5)});
    return links;
}

// The SELECTs, the INSERT and the TableSet share this list. Its order is what the positions 0 to 5
// in the readers and the bound values stand for.
const auto linkColumns = QStringLiteral("序号, 类别, 单号, 日期, 上一校验, 校验");

} // namespace

namespace sql {

// 序号 does not number itself: chainRecord works out each position. The unique index also lets a
// chain have only one 起点 link, since startEntry gives it number 0, and it serves the lookup by 类别
// and 单号 in unchainedRecords. The index on 日期 serves the queries by day.
const TableSet& chainTables() {
    static const TableSet tables{
        QStringLiteral("校验链"),
        {{QStringLiteral("校验链"), linkColumns}, {QStringLiteral("校验链起点"), QStringLiteral("类别, 此前单号")}},
        {
            QStringLiteral("CREATE TABLE 校验链 (序号 INTEGER PRIMARY KEY, 类别 TEXT NOT NULL, 单号 INTEGER NOT NULL, "
                           "日期 TEXT NOT NULL, 上一校验 TEXT NOT NULL, 校验 TEXT NOT NULL)"),
            // A record is chained once.
            QStringLiteral("CREATE UNIQUE INDEX 校验链_记录 ON 校验链 (类别, 单号)"),
            QStringLiteral("CREATE INDEX 校验链_日期 ON 校验链 (日期)"),
            QStringLiteral("CREATE TABLE 校验链起点 (类别 TEXT PRIMARY KEY, 此前单号 INTEGER NOT NULL)"),
        },
    };
    return tables;
}

} // namespace sql

const auto lastLinkSql = QStringLiteral("SELECT 序号, 校验 FROM 校验链 ORDER BY 序号 DESC LIMIT 1");
const auto insertLinkSql =
    QStringLiteral("INSERT INTO 校验链 (") + linkColumns + QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?)");

// Prepares the read of the last link and the insert once, to be run again for each record. Only
// one pair is filled, SQLite's own statements or Qt's queries, and lastLinkOf and insertLink
// choose their path by whether the SQLite pointer is set.
ChainStatements::ChainStatements(const QSqlDatabase& db) : db(db) {
    if (sql::engineOf(db) == sql::Engine::Sqlite) {
        lastLinkOnFile = std::make_unique<sql::SqliteStatement>(sql::sqliteHandle(db), lastLinkSql.toUtf8().constData(),
                                                                QStringLiteral("读取校验链"));
        insertLinkOnFile = std::make_unique<sql::SqliteStatement>(
            sql::sqliteHandle(db), insertLinkSql.toUtf8().constData(), QStringLiteral("记录校验链"));
    } else {
        lastLink = prepared(db, lastLinkSql);
        insertLink = prepared(db, insertLinkSql);
    }
}

// Defaulted here because std::unique_ptr needs the complete SqliteStatement to destroy it, and its
// header is included above.
ChainStatements::~ChainStatements() = default;

namespace {

// The chain's last link: its place and its hash; place 0 and the origin while it is empty.
std::pair<qint64, QString> lastLinkOf(ChainStatements& statements) {
    // Stays as it is when the table has no rows. The hash is held as text, the form that 上一校验
    // stores and insertLink takes.
    std::pair<qint64, QString> last{0, chain::hashText(chain::origin())};
    if (sql::SqliteStatement* const onFile = statements.lastLinkOnFile.get()) {
        const sql::SqliteStatement::Run reading(*onFile);
        if (onFile->step())
            last = {onFile->integer(0), onFile->text(1)};
        return last;
    }
    QSqlQuery& query = *statements.lastLink;
    run(query, QStringLiteral("读取校验链"));
    if (query.next())
        last = {query.value(0).toLongLong(), query.value(1).toString()};
    // Ends the read but keeps the query prepared, since the same object runs again for the next
    // record. The insert that follows then does not find this result still open.
    query.finish();
    return last;
}

// Writes the link and returns its hash.
QString insertLink(ChainStatements& statements, qint64 position, const ChainEntry& entry, const QString& previous) {
    // The previous hash goes in as its 32 raw bytes, while the row stores its 64 digits. Hashing
    // the digits instead would give another chain.
    const QString hash = chain::hashText(chain::hashOf(chain::hashFromText(previous), entry.content));
    // In the order of linkColumns, for both engines' binding loops below.
    const QVariantList values{position, entry.kind, entry.number, entry.dayKey, previous, hash};
    if (sql::SqliteStatement* const onFile = statements.insertLinkOnFile.get()) {
        const sql::SqliteStatement::Run writing(*onFile);
        // SQLite counts its parameters from 1, hence i + 1; the loop for Qt's query below counts
        // from 0.
        for (qsizetype i = 0; i < values.size(); ++i)
            onFile->bind(int(i + 1), values.at(i));
        onFile->step();
        return hash;
    }
    QSqlQuery& insert = *statements.insertLink;
    for (qsizetype i = 0; i < values.size(); ++i)
        insert.bindValue(int(i), values.at(i));
    run(insert, QStringLiteral("记录校验链"));
    return hash;
}

} // namespace

// Inside the transaction that finishes the record, so that the link is as durable as the
// record and two links never follow the same one: the file's write transaction excludes every
// other writer, a server's lock on the numbering every other till's.
void Store::chainRecord(const ChainEntry& entry) {
    // A database without the chain's tables still finishes its records; they are simply not
    // chained.
    if (!chainOn())
        return;
    const QSqlDatabase db = this->db();
    // Has to come before the last link is read. If two tills both read 41 as the last place, both
    // would write 42 after the same hash. An engine whose dialect has no such lock gives an empty
    // text and skips this.
    if (const QString& lock = sql::dialectOf(db).saleNumberLock; !lock.isEmpty())
        sql::runText(db, lock, QStringLiteral("记录校验链"));
    auto [position, previous] = lastLinkOf(*m_chainStatements);
    // The first record writes two links: the start takes place 1 and the record place 2. Later
    // there is one link each time: with 41 last, the record takes 42.
    if (position == 0) {
        // Read before any link is written, and without the record now being chained, which gets a
        // link of its own. The same list goes into 校验链起点 and into the start's content, so that the
        // start can be rebuilt from the table later.
        const QList<std::pair<QString, qint64>> before = finishedBeforeChain(entry);
        QSqlQuery start = prepared(db, QStringLiteral("INSERT INTO 校验链起点 (类别, 此前单号) VALUES (?, ?)"));
        for (const auto& [kind, number] : before) {
            start.bindValue(0, kind);
            start.bindValue(1, number);
            run(start, QStringLiteral("记录校验链起点"));
        }
        // The start's hash becomes the previous hash of the record's link below, which ties the
        // record to the numbers listed here. The start carries the record's day, so queries that
        // count a day's records have to leave it out.
        previous = insertLink(*m_chainStatements, ++position, chain::startEntry(before, entry.dayKey), previous);
    }
    insertLink(*m_chainStatements, position + 1, entry, previous);
}

// The returns' and the shifts' tables stand only where the database could take them.
bool Store::holdsTableOf(const QString& kind) const {
    if (kind == chain::returnKind)
        return returnsOn();
    if (kind == chain::shiftKind || kind == chain::cashMovementKind)
        return shiftsOn();
    // Sales, and a kind not named above, count as held.
    return true;
}

// For each kind, the highest number finished before this first chained record.
QList<std::pair<QString, qint64>> Store::finishedBeforeChain(const ChainEntry& first) {
    const QSqlDatabase db = this->db();
    QList<std::pair<QString, qint64>> before;
    for (const ChainedTable& table : chainedTables()) {
        if (!holdsTableOf(table.kind))
            continue;
        // Names of tables and columns cannot be bound, so they are spliced in from chainedTables;
        // the values are bound. coalesce makes 0 of the null that max gives when no row qualifies.
        // If sale 58 is the first chained and 1 to 57 are finished, 销售单 gets 57.
        QSqlQuery highest =
            prepared(db, QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2 WHERE 状态 NOT IN (?, ?) AND %1 <> ?")
                             .arg(table.numberColumn, table.kind));
        highest.bindValue(0, beingPrinted);
        highest.bindValue(1, onShift);
        // Leaves out the record being chained, in its own table only. For the other kinds -1 is
        // bound, a number meant to match no record, so that the statement keeps the same three
        // parameters.
        highest.bindValue(2, table.kind == first.kind ? first.number : qint64(-1));
        run(highest, QStringLiteral("读取校验链起点"));
        before.append({table.kind, highest.next() ? highest.value(0).toLongLong() : 0});
    }
    return before;
}

// Builds the content from the return as read back from the database, the same source a later check
// reads. A missing return throws, so no empty record can enter the chain.
ChainEntry Store::returnChainEntry(int number) {
    const QList<ReturnRecord> returns = readReturnsWhere(QStringLiteral("退货号 = ?"), {number});
    if (returns.isEmpty())
        throw Failure(QStringLiteral("数据库错误: 没有退货单 ") + QString::number(number));
    return chain::entryOf(returns.first());
}

// The sale's counterpart of returnChainEntry; finishedSale supplies the record.
ChainEntry Store::saleChainEntry(int number) {
    return chain::entryOf(finishedSale(number));
}

// Gives nothing while the chain has not begun. Once begun, a kind that had no finished records is
// still listed, with 0. The rows come in no set order, which startEntry allows for by sorting.
std::optional<QList<std::pair<QString, qint64>>> Store::chainStart() {
    std::optional<QList<std::pair<QString, qint64>>> result;
    operation(QStringLiteral("读取校验链起点"), Rerun::Reads, [&] {
        // The operation may run this body again after reopening the connection, so each run first
        // drops what an earlier one left. The other reads below do the same.
        result.reset();
        QSqlQuery query = prepared(db(), QStringLiteral("SELECT 类别, 此前单号 FROM 校验链起点"));
        run(query, QStringLiteral("读取校验链起点"));
        QList<std::pair<QString, qint64>> before;
        while (query.next())
            before.append({query.value(0).toString(), query.value(1).toLongLong()});
        if (!before.isEmpty())
            result = before;
    });
    return result;
}

// Looks up one link by its place. Places count from 1, so 0 or a place past the end gives an empty
// result.
std::optional<ChainLink> Store::chainLink(qint64 position) {
    std::optional<ChainLink> result;
    operation(QStringLiteral("读取校验链"), Rerun::Reads, [&] {
        result.reset();
        QSqlQuery query =
            prepared(db(), QStringLiteral("SELECT ") + linkColumns + QStringLiteral(" FROM 校验链 WHERE 序号 = ?"));
        query.bindValue(0, position);
        run(query, QStringLiteral("读取校验链"));
        if (query.next())
            result = linkFrom(query);
    });
    return result;
}

// Both days are included; keys of the form yyyymmdd compare as text in date order. The result is
// the lowest and highest place, not a list: links of other days may lie between them when a record
// was finished out of the order of days.
std::optional<std::pair<qint64, qint64>> Store::chainPositionsOfDays(const QString& fromDayKey,
                                                                     const QString& toDayKey) {
    std::optional<std::pair<qint64, qint64>> result;
    operation(QStringLiteral("读取校验链"), Rerun::Reads, [&] {
        result.reset();
        QSqlQuery query =
            prepared(db(), QStringLiteral("SELECT min(序号), max(序号) FROM 校验链 WHERE 日期 BETWEEN ? AND ?"));
        query.bindValue(0, fromDayKey);
        query.bindValue(1, toDayKey);
        run(query, QStringLiteral("读取校验链"));
        // min and max return one row even when no link matches, with nulls in it. Testing next()
        // alone would turn that into the places 0 and 0.
        if (query.next() && !query.value(0).isNull())
            result = std::pair(query.value(0).toLongLong(), query.value(1).toLongLong());
    });
    return result;
}

// Each piece is read in an operation of its own and visited after it, so that a read run again
// on a reopened connection visits nothing twice.
void Store::forEachChainLink(qint64 from, qint64 to,
                             const std::function<void(const ChainLink&, const std::optional<ChainEntry>&)>& visit) {
    // Read once for the whole walk, as only the 起点 link needs it.
    const std::optional<QList<std::pair<QString, qint64>>> start = chainStart();
    const auto inPiece = QStringLiteral("单号 IN (SELECT 单号 FROM 校验链 WHERE 类别 = ? AND 序号 BETWEEN ? AND ?)");
    // Splits the range into pieces that do not overlap: 1 to 9000 is read as 1–4000, 4001–8000 and
    // 8001–9000. Nothing is visited when from is above to. The containers live for one piece,
    // which bounds the memory a long chain takes.
    for (qint64 first = from; first <= to; first += linksPerRead) {
        const qint64 last = std::min(to, first + linksPerRead - 1);
        QList<ChainLink> read;
        QHash<qint64, ChainEntry> sales;
        QHash<qint64, ChainEntry> returns;
        QHash<qint64, ChainEntry> shifts;
        QHash<qint64, ChainEntry> movements;
        operation(QStringLiteral("读取校验链"), Rerun::Reads, [&] {
            const QString text = QStringLiteral("SELECT ") + linkColumns +
                                 QStringLiteral(" FROM 校验链 WHERE 序号 BETWEEN ? AND ? ORDER BY 序号");
            // On the file through SQLite's own statement: a year's links are many values for Qt.
            if (sql::engineOf(db()) == sql::Engine::Sqlite) {
                sql::SqliteStatement links(sql::sqliteHandle(db()), text.toUtf8().constData(),
                                           QStringLiteral("读取校验链"));
                links.bind(1, first);
                links.bind(2, last);
                // Assigned, not appended, so a second run of the operation replaces the links of
                // the first.
                read = linksFrom(links);
                return;
            }
            QSqlQuery links = prepared(db(), text, sql::Walk::ForwardOnly);
            links.bindValue(0, first);
            links.bindValue(1, last);
            run(links, QStringLiteral("读取校验链"));
            sql::QtRows rows(links);
            read = linksFrom(rows);
        });
        // Starting values that the first sale's number replaces. They are used only when count is
        // above 0.
        qint64 lowest = std::numeric_limits<qint64>::max();
        qint64 highest = 0;
        qsizetype count = 0;
        for (const ChainLink& link : std::as_const(read)) {
            if (link.kind == chain::saleKind) {
                lowest = std::min(lowest, link.number);
                highest = std::max(highest, link.number);
                ++count;
            }
        }
        // The sales of a piece are numbered close together but for one decided late: a span of
        // numbers is read by the key, far quicker than a list of them.
        const bool span = count > 0 && highest - lowest < 2 * count + linksPerRead / 8;
        const QList<SaleRecord> readSales = count == 0 ? QList<SaleRecord>()
                                            : span
                                                ? salesWhere(QStringLiteral("单号 BETWEEN ? AND ?"), {lowest, highest})
                                                : salesWhere(inPiece, {chain::saleKind, first, last});
        for (const SaleRecord& sale : readSales)
            sales.insert(sale.number, chain::entryOf(sale));
        // Without the returns' tables the query could not run. A return's link is then visited
        // with no record beside it.
        if (returnsOn()) {
            const auto returnsInPiece =
                QStringLiteral("退货号 IN (SELECT 单号 FROM 校验链 WHERE 类别 = ? AND 序号 BETWEEN ? AND ?)");
            for (const ReturnRecord& record : returnsWhere(returnsInPiece, {chain::returnKind, first, last}))
                returns.insert(record.number, chain::entryOf(record));
        }
        if (shiftsOn()) {
            // Shared by the two queries below, each putting its own number column in front. The
            // kind is bound too, because a shift and a cash movement may have the same number.
            const auto linked = QStringLiteral(" IN (SELECT 单号 FROM 校验链 WHERE 类别 = ? AND 序号 BETWEEN ? AND ?)");
            for (const Shift& shift : shiftsWhere(QStringLiteral("班次号") + linked, {chain::shiftKind, first, last}))
                shifts.insert(shift.number, chain::entryOf(shift));
            for (const CashMovement& movement :
                 movementsWhere(QStringLiteral("号") + linked, {chain::cashMovementKind, first, last}))
                movements.insert(movement.number, chain::entryOf(movement));
        }
        // Visits in the order of 序号. The entry is built from the tables as they stand now, so the
        // visitor can hash it again and compare it with the link. It stays empty when the record
        // is not found or the kind is unknown.
        for (const ChainLink& link : std::as_const(read)) {
            std::optional<ChainEntry> now;
            if (link.kind == chain::saleKind) {
                if (const auto found = sales.constFind(link.number); found != sales.constEnd())
                    now = *found;
            } else if (link.kind == chain::returnKind) {
                if (const auto found = returns.constFind(link.number); found != returns.constEnd())
                    now = *found;
            } else if (link.kind == chain::shiftKind || link.kind == chain::cashMovementKind) {
                const QHash<qint64, ChainEntry>& records = link.kind == chain::shiftKind ? shifts : movements;
                if (const auto found = records.constFind(link.number); found != records.constEnd())
                    now = *found;
            } else if (link.kind == chain::startKind) {
                // Rebuilt from 校验链起点 and the link's own day. If those rows are gone, the content
                // is the 起点 line alone, and its hash no longer matches the link's.
                now = chain::startEntry(start.value_or(QList<std::pair<QString, qint64>>()), link.dayKey);
            }
            visit(link, now);
        }
    }
}

// Lists the finished records of these days, both included, that have no link: grouped by kind, by
// number within a kind. Each is marked as older than the chain or not, since an older one is
// expected to have no link.
QList<UnchainedRecord> Store::unchainedRecords(const QString& fromDayKey, const QString& toDayKey) {
    const std::optional<QList<std::pair<QString, qint64>>> start = chainStart();
    QList<UnchainedRecord> found;
    operation(QStringLiteral("读取校验链"), Rerun::Reads, [&] {
        found.clear();
        for (const ChainedTable& table : chainedTables()) {
            if (!holdsTableOf(table.kind))
                continue;
            // Before the chain's start, every finished record predates it.
            std::optional<qint64> before;
            if (start) {
                // A kind without a row in the start, such as one whose tables were added after the
                // chain began, counts from 0, so none of its records passes as older than the
                // chain.
                before = 0;
                for (const auto& [kind, number] : *start) {
                    if (kind == table.kind)
                        before = number;
                }
            }
            // NOT EXISTS keeps the records whose kind and number have no link. Records still being
            // printed or shifts still open are left out, as they are chained only on finishing.
            QSqlQuery query = prepared(
                db(),
                QStringLiteral("SELECT r.%1, r.日期, r.%3 FROM %2 r WHERE r.日期 BETWEEN ? AND ? AND "
                               "r.状态 NOT IN (?, ?) AND "
                               "NOT EXISTS (SELECT 1 FROM 校验链 c WHERE c.类别 = ? AND c.单号 = r.%1) ORDER BY r.%1")
                    .arg(table.numberColumn, table.kind, table.timeColumn),
                sql::Walk::ForwardOnly);
            query.bindValue(0, fromDayKey);
            query.bindValue(1, toDayKey);
            query.bindValue(2, beingPrinted);
            query.bindValue(3, onShift);
            query.bindValue(4, table.kind);
            run(query, QStringLiteral("读取校验链"));
            while (query.next()) {
                const qint64 number = query.value(0).toLongLong();
                // With the chain begun after sale 57, an unlinked sale 40 is marked true and an
                // unlinked sale 60 false. Without a chain the mark is true throughout.
                found.append({table.kind, number, query.value(1).toString(), query.value(2).toString(),
                              !before || number <= *before});
            }
        }
    });
    return found;
}

// Gives the number of records chained for a day and the hash of the last of them, both from one
// statement so that they agree. The start is left out of both: it bears the first record's day but
// is no record. A day without links gives 0 and an empty hash.
ChainDay Store::chainOfDay(const QString& dayKey) {
    ChainDay result;
    operation(QStringLiteral("读取校验链"), Rerun::Reads, [&] {
        result = {};
        QSqlQuery query = prepared(db(), QStringLiteral("SELECT count(*), (SELECT 校验 FROM 校验链 WHERE 日期 = ? AND "
                                                        "类别 <> ? ORDER BY 序号 DESC LIMIT 1) FROM 校验链 "
                                                        "WHERE 日期 = ? AND 类别 <> ?"));
        query.bindValue(0, dayKey);
        query.bindValue(1, chain::startKind);
        query.bindValue(2, dayKey);
        query.bindValue(3, chain::startKind);
        run(query, QStringLiteral("读取校验链"));
        if (query.next())
            result = {query.value(0).toInt(), query.value(1).toString()};
    });
    return result;
}
