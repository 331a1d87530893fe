// The sales journal: 销售单 holds one row per sale, 销售明细 its lines as printed.
#include "backup/backup.h"
#include "store/engine.h"
#include "store/journalschema.h"
#include "store/journalstatements.h"
#include "store/serveraddress.h"
#include "store/sqlsupport.h"
#include "store/store.h"

#include "core/failure.h"

#include <QSqlError>
#include <QSqlRecord>

namespace {

using sql::numberIn;
using sql::run;

const auto timeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
const auto saleColumns =
    QStringLiteral("单号, 时间, 日期, 操作员, 合计, 现金, 支票, 刷卡, 找零, 店名, 附言, 状态, 打印作业, 说明");

QString stateText(SaleState state) {
    switch (state) {
    case SaleState::BeingPrinted:
        return QStringLiteral("打印中");
    case SaleState::Settled:
        return QStringLiteral("已结算");
    case SaleState::Dropped:
        return QStringLiteral("已作废");
    }
    return {};
}

SaleState stateFrom(const QString& text) {
    if (text == stateText(SaleState::Settled))
        return SaleState::Settled;
    if (text == stateText(SaleState::Dropped))
        return SaleState::Dropped;
    return SaleState::BeingPrinted;
}

bool journalComplete(const QSqlDatabase& db) {
    QSqlQuery sales(db);
    QSqlQuery lines(db);
    return sales.exec(QStringLiteral("SELECT ") + saleColumns + QStringLiteral(" FROM 销售单 LIMIT 0")) &&
           lines.exec(QStringLiteral("SELECT 单号, 行号, 商品编号, 商品名, 数量, 单价 FROM 销售明细 LIMIT 0"));
}

int journalTablesPresent(const QSqlDatabase& db) {
    QSqlQuery query = sql::prepared(db, sql::dialectOf(db).countJournalTables, QStringLiteral("查找销售记录表"));
    run(query, QStringLiteral("查找销售记录表"));
    query.next();
    return query.value(0).toInt();
}

void addJournal(const QSqlDatabase& db) {
    sql::Transaction transaction(db, QStringLiteral("建立销售记录表"));
    for (const QString& statement : sql::journalSchema())
        sql::runText(db, sql::forEngine(statement, sql::dialectOf(db)), QStringLiteral("建立销售记录表"));
    transaction.commit();
}

// Before the database's schema is changed for the first time, a verified copy of the file
// is kept in the backup folder; this is the one place where that happens. A copy that fails
// leaves the schema as it is. A server's database is backed up with the server's own tools
// (pg_dump), and its schema change is one transaction that a failure undoes whole.
void keepCopyBeforeSchemaChange(const QString& path) {
    if (!isServerUri(path))
        backupBeforeSchemaChange(path, QDate::currentDate());
}

SaleRecord saleFrom(const QSqlQuery& query) {
    SaleRecord sale;
    sale.number = query.value(0).toInt();
    sale.time = QDateTime::fromString(query.value(1).toString(), timeFormat);
    sale.dayKey = query.value(2).toString();
    sale.operatorName = query.value(3).toString();
    sale.goodsTotal = numberIn(query.value(4), QStringLiteral("合计"));
    sale.cash = numberIn(query.value(5), QStringLiteral("现金"));
    sale.cheque = numberIn(query.value(6), QStringLiteral("支票"));
    sale.card = numberIn(query.value(7), QStringLiteral("刷卡"));
    sale.change = numberIn(query.value(8), QStringLiteral("找零"));
    sale.shopName = query.value(9).toString();
    sale.note = query.value(10).toString();
    sale.state = stateFrom(query.value(11).toString());
    sale.jobReference = query.value(12).toString();
    sale.remark = query.value(13).toString();
    return sale;
}

SaleLine lineFrom(const QSqlQuery& query) {
    return {numberIn(query.value(1), QStringLiteral("商品编号")), query.value(2).toString(),
            numberIn(query.value(3), QStringLiteral("数量")), numberIn(query.value(4), QStringLiteral("单价"))};
}

// A line's values after its sale's number: 行号, 商品编号, 商品名, 数量, 单价.
QVariantList lineValues(const QList<SaleLine>& lines, qsizetype index) {
    const SaleLine& line = lines.at(index);
    return {int(index + 1), line.goodsNumber, line.name, line.quantity, line.price};
}

void bindAll(QSqlQuery& query, int& position, const QVariantList& values) {
    for (const QVariant& value : values)
        query.bindValue(position++, value);
}

// The lines from the index first on. On a server every statement is a round trip made while
// the sale's numbering is locked.
void insertLines(JournalStatements& statements, int number, const QList<SaleLine>& lines, qsizetype first) {
    for (; first < lines.size(); first += JournalStatements::linesPerStatement) {
        const int count = int(std::min<qsizetype>(JournalStatements::linesPerStatement, lines.size() - first));
        QSqlQuery& insert = statements.insertLines(count);
        int position = 0;
        for (int i = 0; i < count; ++i) {
            insert.bindValue(position++, number);
            bindAll(insert, position, lineValues(lines, first + i));
        }
        run(insert, QStringLiteral("记录销售明细"));
    }
}

} // namespace

namespace sql {

const QStringList& journalSchema() {
    static const QStringList statements{
        QStringLiteral("CREATE TABLE 销售单 (单号 INTEGER PRIMARY KEY, 时间 TEXT NOT NULL, 日期 TEXT NOT NULL, "
                       "操作员 TEXT NOT NULL, 合计 %2 NOT NULL, 现金 %2 NOT NULL, 支票 %2 NOT NULL, "
                       "刷卡 %2 NOT NULL, 找零 %2 NOT NULL, 店名 TEXT, 附言 TEXT, 状态 TEXT NOT NULL, "
                       "打印作业 TEXT, 说明 TEXT)"),
        QStringLiteral("CREATE INDEX 销售单_日期 ON 销售单 (日期)"),
        QStringLiteral("CREATE INDEX 销售单_状态 ON 销售单 (状态)"),
        QStringLiteral("CREATE TABLE 销售明细 (单号 INTEGER NOT NULL, 行号 INTEGER NOT NULL, 商品编号 %2, "
                       "商品名 TEXT, 数量 %2, 单价 %2, PRIMARY KEY (单号, 行号))"),
    };
    return statements;
}

} // namespace sql

namespace {

const auto numberedSaleSql = QStringLiteral("INSERT INTO 销售单 (") + saleColumns +
                             QStringLiteral(") VALUES ((SELECT coalesce(max(单号), 0) + 1 FROM 销售单), "
                                            "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, NULL) RETURNING 单号");

// The line values of a VALUES list outside an INSERT's own come with their types spelled out.
const auto typedLineRow =
    QStringLiteral("(CAST(? AS INTEGER), CAST(? AS DOUBLE PRECISION), CAST(? AS TEXT), CAST(? AS DOUBLE PRECISION), "
                   "CAST(? AS DOUBLE PRECISION))");

QString saleWithLinesSql(int count) {
    return QStringLiteral("WITH sale AS (") + numberedSaleSql +
           QStringLiteral("), lines AS (INSERT INTO 销售明细 (单号, 行号, 商品编号, 商品名, 数量, 单价) "
                          "SELECT sale.单号, v.行号, v.商品编号, v.商品名, v.数量, v.单价 FROM sale, (VALUES ") +
           QStringList(count, typedLineRow).join(QStringLiteral(", ")) +
           QStringLiteral(") AS v (行号, 商品编号, 商品名, 数量, 单价)) SELECT 单号 FROM sale");
}

} // namespace

JournalStatements::JournalStatements(const QSqlDatabase& db)
    : db(db), insertNumberedSale(sql::prepared(db, numberedSaleSql, QStringLiteral("记录销售单"))),
      settlingFacts(sql::prepared(db,
                                  QStringLiteral("SELECT 日期, 合计, 操作员 FROM 销售单 WHERE 单号 = ? AND 状态 = ?"),
                                  QStringLiteral("读取销售单"))),
      mark(sql::prepared(
          db, QStringLiteral("UPDATE 销售单 SET 状态 = ?, 打印作业 = ?, 说明 = ? WHERE 单号 = ? AND 状态 = ?"),
          QStringLiteral("修改销售单状态"))) {}

QSqlQuery& JournalStatements::insertLines(int count) {
    std::optional<QSqlQuery>& statement = insertLinesOf.at(size_t(count - 1));
    if (!statement) {
        QStringList rows(count, QStringLiteral("(?, ?, ?, ?, ?, ?)"));
        statement =
            sql::prepared(db,
                          QStringLiteral("INSERT INTO 销售明细 (单号, 行号, 商品编号, 商品名, 数量, 单价) VALUES ") +
                              rows.join(QStringLiteral(", ")),
                          QStringLiteral("记录销售明细"));
    }
    return *statement;
}

QSqlQuery& JournalStatements::insertSaleWithLines(int count) {
    std::optional<QSqlQuery>& statement = insertSaleWithLinesOf.at(size_t(count - 1));
    if (!statement)
        statement = sql::prepared(db, saleWithLinesSql(count), QStringLiteral("记录销售单"));
    return *statement;
}

void Store::openJournal(Access access) {
    const QSqlDatabase db = this->db();
    m_journal = JournalState::Off;
    if (journalComplete(db)) {
        m_journal = JournalState::Present;
        return;
    }
    // Half a journal is not repaired on a guess: the till runs without one.
    if (access == Access::ReadOnly || journalTablesPresent(db) != 0)
        return;
    try {
        keepCopyBeforeSchemaChange(m_path);
        addJournal(db);
        m_journal = JournalState::Added;
    } catch (const Failure&) {
        // A database that cannot be written opens as it always did, only without the journal.
    }
}

int Store::beginSale(const SaleRecord& sale) {
    if (m_unansweredSale) {
        dropUnprintedSales(*m_unansweredSale, QStringLiteral("作废: 记录销售单时与数据库服务器的连接中断, 小票没有打印"));
        m_unansweredSale.reset();
    }
    int number = 0;
    try {
        beginNumberedSale(sale, number);
    } catch (const ServerUnreachable&) {
        m_unansweredSale = sale;
        throw;
    }
    return number;
}

void Store::beginNumberedSale(const SaleRecord& sale, int& number) {
    operation(QStringLiteral("记录销售单"), Rerun::WritesNotBegun, [&] {
        const QSqlDatabase db = this->db();
        sql::Transaction transaction(db, QStringLiteral("记录销售单"));
        if (const QString& lock = sql::dialectOf(db).saleNumberLock; !lock.isEmpty())
            sql::runText(db, lock, QStringLiteral("记录销售单"));
        const qsizetype withSale = sql::dialectOf(db).insertsIntoTwoTablesAtOnce
                                       ? std::min<qsizetype>(JournalStatements::linesPerStatement, sale.lines.size())
                                       : 0;
        QSqlQuery& insert = withSale > 0 ? m_journalStatements->insertSaleWithLines(int(withSale))
                                         : m_journalStatements->insertNumberedSale;
        int position = 0;
        bindAll(insert, position,
                {sale.time.toString(timeFormat), sale.dayKey, sale.operatorName, sale.goodsTotal, sale.cash,
                 sale.cheque, sale.card, sale.change, sale.shopName, sale.note, stateText(SaleState::BeingPrinted)});
        for (qsizetype i = 0; i < withSale; ++i)
            bindAll(insert, position, lineValues(sale.lines, i));
        run(insert, QStringLiteral("记录销售单"));
        if (!insert.next())
            throw Failure(QStringLiteral("数据库错误: 记录销售单\n没有取得销售单号"));
        number = insert.value(0).toInt();
        insert.finish();
        insertLines(*m_journalStatements, number, sale.lines, withSale);
        transaction.commit();
    });
}

namespace {

// Marks a sale that is still being printed; false when it is not (any more).
bool markSale(QSqlQuery& mark, int number, SaleState state, const QString& jobReference, const QString& remark) {
    mark.bindValue(0, stateText(state));
    mark.bindValue(1, jobReference.isEmpty() ? QVariant() : QVariant(jobReference));
    mark.bindValue(2, remark.isEmpty() ? QVariant() : QVariant(remark));
    mark.bindValue(3, number);
    mark.bindValue(4, stateText(SaleState::BeingPrinted));
    run(mark, QStringLiteral("修改销售单状态"));
    return mark.numRowsAffected() == 1;
}

[[noreturn]] void notBeingPrinted(int number) {
    throw Failure(QStringLiteral("数据库错误: 销售单 ") + QString::number(number) + QStringLiteral(" 不在打印中"));
}

} // namespace

void Store::settleSale(int number, const QString& jobReference, const QString& remark) {
    operation(QStringLiteral("结算销售单"), Rerun::WritesNotBegun, [&] {
        sql::Transaction transaction(db(), QStringLiteral("结算销售单"));
        QSqlQuery& facts = m_journalStatements->settlingFacts;
        facts.bindValue(0, number);
        facts.bindValue(1, stateText(SaleState::BeingPrinted));
        run(facts, QStringLiteral("读取销售单"));
        // A sale goes into the takings once: only while it is still being printed.
        if (!facts.next())
            notBeingPrinted(number);
        const QString day = facts.value(0).toString();
        const double goodsTotal = numberIn(facts.value(1), QStringLiteral("合计"));
        const QString operatorName = facts.value(2).toString();
        facts.finish();
        if (!markSale(m_journalStatements->mark, number, SaleState::Settled, jobReference, remark))
            notBeingPrinted(number);
        deletePendingLines(operatorName);
        // Last before the commit: from here every other till settling on this day waits.
        addTakingsInTransaction(day, goodsTotal);
        transaction.commit();
    });
}

void Store::dropSale(int number, const QString& remark) {
    operation(QStringLiteral("作废销售单"), Rerun::WritesNotBegun, [&] {
        sql::Transaction transaction(db(), QStringLiteral("作废销售单"));
        if (!markSale(m_journalStatements->mark, number, SaleState::Dropped, QString(), remark))
            notBeingPrinted(number);
        transaction.commit();
    });
}

void Store::dropUnprintedSales(const SaleRecord& sale, const QString& remark) {
    operation(QStringLiteral("作废销售单"), Rerun::WritesNotBegun, [&] {
        QSqlQuery drop =
            sql::prepared(db(),
                          QStringLiteral("UPDATE 销售单 SET 状态 = ?, 说明 = ? WHERE 状态 = ? AND 操作员 = ? "
                                         "AND 时间 = ? AND 合计 = ? AND 打印作业 IS NULL"),
                          QStringLiteral("作废销售单"));
        drop.bindValue(0, stateText(SaleState::Dropped));
        drop.bindValue(1, remark);
        drop.bindValue(2, stateText(SaleState::BeingPrinted));
        drop.bindValue(3, sale.operatorName);
        drop.bindValue(4, sale.time.toString(timeFormat));
        drop.bindValue(5, sale.goodsTotal);
        run(drop, QStringLiteral("作废销售单"));
    });
}

QList<SaleRecord> Store::salesBeingPrinted(const QString& operatorName) {
    return salesWhere(QStringLiteral("状态 = ? AND 操作员 = ?"), {stateText(SaleState::BeingPrinted), operatorName});
}

std::optional<SaleRecord> Store::sale(int number) {
    QList<SaleRecord> found = salesWhere(QStringLiteral("单号 = ?"), {number});
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

std::optional<int> Store::lastSettledSaleNumber() {
    std::optional<int> number;
    operation(QStringLiteral("查找最后一张销售单"), Rerun::Reads, [&] {
        QSqlQuery query = sql::prepared(db(), QStringLiteral("SELECT max(单号) FROM 销售单 WHERE 状态 = ?"),
                                        QStringLiteral("查找最后一张销售单"));
        query.bindValue(0, stateText(SaleState::Settled));
        run(query, QStringLiteral("查找最后一张销售单"));
        number.reset();
        if (query.next() && !query.value(0).isNull())
            number = query.value(0).toInt();
    });
    return number;
}

QList<SaleRecord> Store::salesOfDays(const QString& fromDayKey, const QString& toDayKey) {
    return salesWhere(QStringLiteral("日期 BETWEEN ? AND ?"), {fromDayKey, toDayKey});
}

std::optional<QString> Store::firstJournalDay() {
    std::optional<QString> day;
    operation(QStringLiteral("查找最早的销售单"), Rerun::Reads, [&] {
        QSqlQuery query =
            sql::prepared(db(), QStringLiteral("SELECT min(日期) FROM 销售单"), QStringLiteral("查找最早的销售单"));
        run(query, QStringLiteral("查找最早的销售单"));
        day.reset();
        if (query.next() && !query.value(0).isNull())
            day = query.value(0).toString();
    });
    return day;
}

// The sales that meet a condition on 销售单, with their lines, in number order.
QList<SaleRecord> Store::salesWhere(const QString& condition, const QVariantList& values) {
    QList<SaleRecord> found;
    operation(QStringLiteral("读取销售单"), Rerun::Reads, [&] {
        const QSqlDatabase db = this->db();
        QSqlQuery sales =
            sql::prepared(db,
                          QStringLiteral("SELECT ") + saleColumns + QStringLiteral(" FROM 销售单 WHERE ") + condition +
                              QStringLiteral(" ORDER BY 单号"),
                          QStringLiteral("读取销售单"));
        QSqlQuery lines =
            sql::prepared(db,
                          QStringLiteral("SELECT 单号, 商品编号, 商品名, 数量, 单价 FROM 销售明细 WHERE 单号 IN "
                                         "(SELECT 单号 FROM 销售单 WHERE ") +
                              condition + QStringLiteral(") ORDER BY 单号, 行号"),
                          QStringLiteral("读取销售明细"));
        for (qsizetype i = 0; i < values.size(); ++i) {
            sales.bindValue(int(i), values.at(i));
            lines.bindValue(int(i), values.at(i));
        }
        sales.setForwardOnly(true);
        lines.setForwardOnly(true);
        run(sales, QStringLiteral("读取销售单"));
        found.clear();
        while (sales.next())
            found.append(saleFrom(sales));
        run(lines, QStringLiteral("读取销售明细"));
        qsizetype at = 0;
        while (lines.next()) {
            const int number = lines.value(0).toInt();
            while (at < found.size() && found.at(at).number < number)
                ++at;
            if (at < found.size() && found.at(at).number == number)
                found[at].lines.append(lineFrom(lines));
        }
    });
    return found;
}
