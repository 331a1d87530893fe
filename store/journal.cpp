// The sales journal: 销售单 holds one row per sale, 销售明细 its lines as printed.
#include "store/engine.h"
#include "store/journalschema.h"
#include "store/journalstatements.h"
#include "store/paymentsschema.h"
#include "store/recordstate.h"
#include "store/sqlitestatement.h"
#include "store/sqlsupport.h"
#include "store/store.h"
#include "store/weighedlines.h"

#include "core/failure.h"
#include "core/money.h"

#include <QSqlError>
#include <QSqlRecord>

namespace {

using sql::markBeingPrinted;
using sql::numberIn;
using sql::run;
using sql::stateFrom;
using sql::stateText;

// Records each sale under the next number as being printed, then settles or drops it once, and
// reads the journal back. beginSale writes the sale, its lines and its tenders; settleSale or
// dropSale later changes the state, adds the sale to the chain and, for a settled one, adds the
// amount due to the day's takings. The statements used for every sale are kept prepared in
// m_journalStatements. Reading runs separate queries for sales, lines and tenders, all sorted by
// 单号, and merges them in one pass. carryOverSales brings in sales already numbered, without
// counting a finished one twice.
const auto timeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
// saleFrom reads these by position, and both INSERTs into 销售单 bind in this order. A change here
// has to be made in those places too, and in the column count of carryOverSales.
const auto saleColumns =
    QStringLiteral("单号, 时间, 日期, 操作员, 合计, 现金, 支票, 刷卡, 找零, 店名, 附言, 状态, 打印作业, 说明");

// The columns of 销售单 the store reads and writes: with the tenders and discounts (payments.cpp)
// the discount and the round-off after the others.
QString saleColumnsOf(bool withPayments) {
    return withPayments ? saleColumns + QStringLiteral(", 优惠, 抹零") : saleColumns;
}

// Works on any row source with integer, text and number, so SQLite's own statements and Qt's
// queries share it. sale.time is not set here, only timeText; withTimes fills it where it is
// needed.
template <typename Rows> SaleRecord saleFrom(const Rows& row, bool withPayments) {
    SaleRecord sale;
    sale.number = int(row.integer(0));
    sale.timeText = row.text(1);
    sale.dayKey = row.text(2);
    sale.operatorName = row.text(3);
    sale.goodsTotal = row.number(4, QStringLiteral("合计"));
    sale.cash = row.number(5, QStringLiteral("现金"));
    sale.cheque = row.number(6, QStringLiteral("支票"));
    sale.card = row.number(7, QStringLiteral("刷卡"));
    sale.change = row.number(8, QStringLiteral("找零"));
    sale.shopName = row.text(9);
    sale.note = row.text(10);
    sale.state = stateFrom(row.text(11));
    sale.jobReference = row.text(12);
    sale.remark = row.text(13);
    if (withPayments) {
        sale.discount = row.number(14, QStringLiteral("优惠"));
        sale.roundOff = row.number(15, QStringLiteral("抹零"));
    }
    return sale;
}

// A line of linesSql; with the scale labels' weighings, columns 5 to 8 tell whether a label
// gave the line, whether it has a weight, the weight and the amount.
template <typename Rows> SaleLine lineFrom(const Rows& row, bool withWeighings) {
    // Column 0 is the sale's number, which readSales has already used to find the sale.
    SaleLine line{row.number(1, QStringLiteral("商品编号")), row.text(2), row.number(3, QStringLiteral("数量")),
                  row.number(4, QStringLiteral("单价"))};
    // A line without a label keeps weighing empty. A label without a weight gives a weighing with
    // its amount alone, and kilograms is left untouched.
    if (withWeighings && row.integer(5) != 0) {
        Weighing weighing;
        if (row.integer(6) != 0)
            weighing.kilograms = row.number(7, QStringLiteral("重量"));
        weighing.amount = row.number(8, QStringLiteral("金额"));
        line.weighing = weighing;
    }
    return line;
}

// The sales in number order, then their lines in the same order, each line put to its sale.
// The lines are read once the sales have been: a server's connection reads one query at a time.
template <typename Rows, typename Start>
QList<SaleRecord> readSales(Rows& sales, Rows& lines, bool withWeighings, bool withPayments, Start startLines) {
    QList<SaleRecord> found;
    while (sales.step())
        found.append(saleFrom(sales, withPayments));
    startLines();
    qsizetype at = 0;
    while (lines.step()) {
        const qint64 number = lines.integer(0);
        // Both sides rise by number, so the position never goes back. With sales 4 and 7, lines of
        // 4, 4 and 7 go to the first, the first and the second sale. A line of 5 moves the
        // position on to 7, matches nothing and is passed over.
        while (at < found.size() && found.at(at).number < number)
            ++at;
        if (at < found.size() && found.at(at).number == number)
            found[at].lines.append(lineFrom(lines, withWeighings));
    }
    return found;
}

// The rows of tendersSql (payments.cpp) put to their sales, which are in number order: the named
// tenders beside the columns of cash, cheque and card.
template <typename Rows> void putTenders(Rows& tenders, QList<SaleRecord>& sales) {
    qsizetype at = 0;
    while (tenders.step()) {
        const qint64 number = tenders.integer(0);
        while (at < sales.size() && sales.at(at).number < number)
            ++at;
        if (at >= sales.size() || sales.at(at).number != number)
            continue;
        SaleRecord& sale = sales[at];
        // One row is enough to show that the tenders were recorded for this sale. A sale without
        // rows keeps the default of tendersKept.
        sale.tendersKept = true;
        const TenderAmount row{tenders.text(1), tenders.number(2, QStringLiteral("金额"))};
        sale.tenderRows.append(row);
        // tenderRows holds every row, namedTenders only those that isNamedTender accepts, so the
        // two lists overlap and must not be added together.
        if (isNamedTender(row.name))
            sale.namedTenders.append(row);
    }
}

// A line's values after its sale's number: 行号, 商品编号, 商品名, 数量, 单价.
QVariantList lineValues(const QList<SaleLine>& lines, qsizetype index) {
    const SaleLine& line = lines.at(index);
    return {int(index + 1), line.goodsNumber, line.name, line.quantity, line.price};
}

// The position is moved on for the caller, so several calls fill one statement from left to right.
// In beginNumberedSale the sale takes places 0 to 11, the discount and round-off 12 and 13 when
// present, and the first line starts after them.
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
            // Six values make up a row: the sale's number, then the five from lineValues. A group
            // of 3 lines fills 18 places.
            insert.bindValue(position++, number);
            bindAll(insert, position, lineValues(lines, first + i));
        }
        run(insert, QStringLiteral("记录销售明细"));
    }
}

} // namespace

namespace sql {

// The index on 日期 serves the reading by days, the one on 状态 the search for sales still being
// printed. 单号 has no automatic numbering: numberedSaleSql works it out.
const TableSet& journalTables() {
    static const TableSet tables{
        QStringLiteral("销售记录表"),
        {{QStringLiteral("销售单"), saleColumns},
         {QStringLiteral("销售明细"), QStringLiteral("单号, 行号, 商品编号, 商品名, 数量, 单价")}},
        {
            QStringLiteral("CREATE TABLE 销售单 (单号 INTEGER PRIMARY KEY, 时间 TEXT NOT NULL, 日期 TEXT NOT NULL, "
                           "操作员 TEXT NOT NULL, 合计 %2 NOT NULL, 现金 %2 NOT NULL, 支票 %2 NOT NULL, "
                           "刷卡 %2 NOT NULL, 找零 %2 NOT NULL, 店名 TEXT, 附言 TEXT, 状态 TEXT NOT NULL, "
                           "打印作业 TEXT, 说明 TEXT)"),
            QStringLiteral("CREATE INDEX 销售单_日期 ON 销售单 (日期)"),
            QStringLiteral("CREATE INDEX 销售单_状态 ON 销售单 (状态)"),
            QStringLiteral("CREATE TABLE 销售明细 (单号 INTEGER NOT NULL, 行号 INTEGER NOT NULL, 商品编号 %2, "
                           "商品名 TEXT, 数量 %2, 单价 %2, PRIMARY KEY (单号, 行号))"),
        },
    };
    return tables;
}

} // namespace sql

namespace {

// The number is one more than the highest in the journal: 1 when it is empty, 42 after 41. Dropped
// sales keep their rows, so their numbers are not given again. 说明 starts as NULL and takes no
// placeholder; the mark statement fills it later.
QString numberedSaleSql(bool withPayments) {
    return QStringLiteral("INSERT INTO 销售单 (") + saleColumnsOf(withPayments) +
           QStringLiteral(") VALUES ((SELECT coalesce(max(单号), 0) + 1 FROM 销售单), "
                          "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL") +
           (withPayments ? QStringLiteral(", ?, ?") : QString()) + QStringLiteral(") RETURNING 单号");
}

// The line values of a VALUES list outside an INSERT's own come with their types spelled out.
const auto typedLineRow =
    QStringLiteral("(CAST(? AS INTEGER), CAST(? AS DOUBLE PRECISION), CAST(? AS TEXT), CAST(? AS DOUBLE PRECISION), "
                   "CAST(? AS DOUBLE PRECISION))");

// Writes the sale and its first lines in one round trip. The part named sale yields one row with
// the new number, and joining it with the VALUES list puts that number on every line. The final
// SELECT hands the number back, so the caller reads it just as from insertNumberedSale. The sale's
// placeholders come first, then five for each line.
QString saleWithLinesSql(int count, bool withPayments) {
    return QStringLiteral("WITH sale AS (") + numberedSaleSql(withPayments) +
           QStringLiteral("), lines AS (INSERT INTO 销售明细 (单号, 行号, 商品编号, 商品名, 数量, 单价) "
                          "SELECT sale.单号, v.行号, v.商品编号, v.商品名, v.数量, v.单价 FROM sale, (VALUES ") +
           QStringList(count, typedLineRow).join(QStringLiteral(", ")) +
           QStringLiteral(") AS v (行号, 商品编号, 商品名, 数量, 单价)) SELECT 单号 FROM sale");
}

} // namespace

// Prepares the three statements that recording, settling and dropping use; those that depend on a
// number of lines wait for their first use. withPayments is fixed here along with the SQL texts,
// so code that binds to these statements asks this flag.
JournalStatements::JournalStatements(const QSqlDatabase& db, bool withPayments)
    : db(db), withPayments(withPayments), insertNumberedSale(sql::prepared(db, numberedSaleSql(withPayments))),
      settlingFacts(sql::prepared(db, withPayments ? QStringLiteral("SELECT 日期, 合计, 操作员, 优惠, 抹零 FROM 销售单 "
                                                                    "WHERE 单号 = ? AND 状态 = ?")
                                                   : QStringLiteral("SELECT 日期, 合计, 操作员 FROM 销售单 "
                                                                    "WHERE 单号 = ? AND 状态 = ?"))),
      mark(sql::prepared(
          db, QStringLiteral("UPDATE 销售单 SET 状态 = ?, 打印作业 = ?, 说明 = ? WHERE 单号 = ? AND 状态 = ?"))) {}

// Defined here, where sqlitestatement.h is included, because destroying a unique_ptr needs the
// complete type of what it points to.
JournalStatements::~JournalStatements() = default;

// Keeps one statement for each number of lines, since the text differs in its count of rows. The
// count starts at 1, as count - 1 is the index. The reference is to the kept statement, so a later
// call with the same count gets the same one.
QSqlQuery& JournalStatements::insertLines(int count) {
    std::optional<QSqlQuery>& statement = insertLinesOf.at(size_t(count - 1));
    if (!statement) {
        QStringList rows(count, QStringLiteral("(?, ?, ?, ?, ?, ?)"));
        statement = sql::prepared(
            db, QStringLiteral("INSERT INTO 销售明细 (单号, 行号, 商品编号, 商品名, 数量, 单价) VALUES ") +
                    rows.join(QStringLiteral(", ")));
    }
    return *statement;
}

// Kept by number of lines in the same way as insertLines. A count of 0 has no place here: a sale
// without lines goes through insertNumberedSale.
QSqlQuery& JournalStatements::insertSaleWithLines(int count) {
    std::optional<QSqlQuery>& statement = insertSaleWithLinesOf.at(size_t(count - 1));
    if (!statement)
        statement = sql::prepared(db, saleWithLinesSql(count, withPayments));
    return *statement;
}

int Store::beginSale(const SaleRecord& sale) {
    // An earlier sale may have reached the server although its answer was lost. What it left
    // behind is dropped before a new sale is recorded. The memory is cleared only after that has
    // worked, so a failure here leaves it for the next call.
    if (m_unansweredSale) {
        dropUnprintedSales(*m_unansweredSale,
                           QStringLiteral("作废: 记录销售单时与数据库服务器的连接中断, 小票没有打印"));
        m_unansweredSale.reset();
    }
    int number = 0;
    try {
        beginNumberedSale(sale, number);
    } catch (const ServerUnreachable&) {
        // With the connection gone it is unknown whether the commit took effect, so the sale is
        // remembered for the next beginSale. Other failures are not remembered.
        m_unansweredSale = sale;
        throw;
    }
    return number;
}

// The number goes out through the reference before the commit, so it counts only if this returns
// without throwing.
void Store::beginNumberedSale(const SaleRecord& sale, int& number) {
    operation(QStringLiteral("记录销售单"), Rerun::WritesNotBegun, [&] {
        const QSqlDatabase db = this->db();
        sql::Transaction transaction(db, QStringLiteral("记录销售单"));
        // The next number comes from max(单号). Without the lock, two tills could read the same
        // highest number and both try to take the one after it. A dialect with an empty lock text
        // skips this step.
        if (const QString& lock = sql::dialectOf(db).saleNumberLock; !lock.isEmpty())
            sql::runText(db, lock, QStringLiteral("记录销售单"));
        // The number of lines that travel in the sale's own statement. It is 0 if the dialect
        // cannot do that or the sale has no lines, and then the sale row goes in alone.
        // insertLines below starts at this index, so no line is written twice or left out.
        const qsizetype withSale = sql::dialectOf(db).insertsIntoTwoTablesAtOnce
                                       ? std::min<qsizetype>(JournalStatements::linesPerStatement, sale.lines.size())
                                       : 0;
        QSqlQuery& insert = withSale > 0 ? m_journalStatements->insertSaleWithLines(int(withSale))
                                         : m_journalStatements->insertNumberedSale;
        int position = 0;
        // Money goes into the books to the cent, as the receipt prints it: a goods total such as
        // 1.15 * 3 or a change such as 3.45 - 1.15 * 3 leaves no floating trace in the journal,
        // nor in the takings, which settleSale adds from it.
        bindAll(insert, position,
                {sale.time.toString(timeFormat), sale.dayKey, sale.operatorName, moneyRounded(sale.goodsTotal),
                 moneyRounded(sale.cash), moneyRounded(sale.cheque), moneyRounded(sale.card), moneyRounded(sale.change),
                 sale.shopName, sale.note, stateText(SaleState::BeingPrinted),
                 sale.jobReference.isEmpty() ? QVariant() : QVariant(sale.jobReference)});
        // Asks the flag the statement was prepared with, because its placeholders have to match
        // the values bound.
        if (m_journalStatements->withPayments)
            bindAll(insert, position, {moneyRounded(sale.discount), moneyRounded(sale.roundOff)});
        for (qsizetype i = 0; i < withSale; ++i)
            bindAll(insert, position, lineValues(sale.lines, i));
        run(insert, QStringLiteral("记录销售单"));
        if (!insert.next())
            throw Failure(QStringLiteral("数据库错误: 记录销售单\n没有取得销售单号"));
        number = insert.value(0).toInt();
        // Releases the result before the next statements use the connection, and leaves the kept
        // statement ready for the next sale.
        insert.finish();
        insertLines(*m_journalStatements, number, sale.lines, withSale);
        if (weighedLinesOn())
            sql::recordWeighings(db, number, sale.lines);
        // A sale whose tenders were not kept gets no tender rows, so reading it back leaves
        // tendersKept at its default as well.
        if (paymentsOn() && sale.tendersKept)
            sql::recordTenders(db, number, sale);
        transaction.commit();
    });
}

namespace {

[[noreturn]] void notBeingPrinted(int number) {
    throw Failure(QStringLiteral("数据库错误: 销售单 ") + QString::number(number) + QStringLiteral(" 不在打印中"));
}

} // namespace

// Everything happens in one transaction: the state, the chain, the held or pending lines and the
// takings change together. A sale that is unknown or already decided throws before any of them
// changes.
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
        // Built from the stored, rounded amounts and not from the caller's, so the takings agree
        // with the journal row.
        AmountDue amount{numberIn(facts.value(1), QStringLiteral("合计"))};
        if (m_journalStatements->withPayments) {
            amount.discount = numberIn(facts.value(3), QStringLiteral("优惠"));
            amount.roundOff = numberIn(facts.value(4), QStringLiteral("抹零"));
        }
        const QString operatorName = facts.value(2).toString();
        facts.finish();
        // The read above takes no lock on the row, so another till may decide the sale in between.
        // The UPDATE has its own condition on the state and settles who was first.
        if (!markBeingPrinted(m_journalStatements->mark, number, SaleState::Settled, jobReference, remark,
                              QStringLiteral("修改销售单状态")))
            notBeingPrinted(number);
        // Before the takings: on a server the chain's lock (the numbering's) comes before the day's.
        chainRecord(saleChainEntry(number));
        // If a held sale waited on this one, the sale's lines had already left 临时, and what the
        // operator has there now belongs to a later sale. Only without a held sale are the pending
        // lines those just sold.
        if (!heldSalesFollow(number, SaleState::Settled))
            deletePendingLines(operatorName);
        // Last before the commit: from here every other till settling on this day waits.
        addTakingsInTransaction(day, amount.due());
        transaction.commit();
    });
}

// Keeps the row and its number and changes only the state and the remark. Nothing goes into the
// takings.
void Store::dropSale(int number, const QString& remark) {
    operation(QStringLiteral("作废销售单"), Rerun::WritesNotBegun, [&] {
        sql::Transaction transaction(db(), QStringLiteral("作废销售单"));
        if (!markBeingPrinted(m_journalStatements->mark, number, SaleState::Dropped, QString(), remark,
                              QStringLiteral("修改销售单状态")))
            notBeingPrinted(number);
        chainRecord(saleChainEntry(number));
        // The result is not needed: a dropped sale keeps its lines, whether they are in a held
        // sale, which now becomes ordinary, or still pending.
        heldSalesFollow(number, SaleState::Dropped);
        transaction.commit();
    });
}

// Finds a sale whose number never came back, by state, operator, time and total. Finding none is
// no error: the lost connection may have stopped the recording before its commit.
void Store::dropUnprintedSales(const SaleRecord& sale, const QString& remark) {
    operation(QStringLiteral("作废销售单"), Rerun::WritesNotBegun, [&] {
        sql::Transaction transaction(db(), QStringLiteral("作废销售单"));
        QSqlQuery found = sql::prepared(
            db(), QStringLiteral("SELECT 单号 FROM 销售单 WHERE 状态 = ? AND 操作员 = ? AND 时间 = ? AND 合计 = ? "
                                 "ORDER BY 单号"));
        found.bindValue(0, stateText(SaleState::BeingPrinted));
        found.bindValue(1, sale.operatorName);
        found.bindValue(2, sale.time.toString(timeFormat));
        // Rounded and formatted as beginNumberedSale stores them. An unrounded total such as 1.15
        // * 3 could differ from the stored 3.45 in its last bits, and the comparison would find
        // nothing.
        found.bindValue(3, moneyRounded(sale.goodsTotal));
        run(found, QStringLiteral("作废销售单"));
        QList<int> numbers;
        while (found.next())
            numbers.append(found.value(0).toInt());
        found.finish();
        // Each dropped one is a finished record of the chain, as any dropped sale.
        for (const int number : numbers) {
            // A sale that is no longer being printed by now is left out of the chain here, because
            // this call did not finish it.
            if (markBeingPrinted(m_journalStatements->mark, number, SaleState::Dropped, QString(), remark,
                                 QStringLiteral("修改销售单状态")))
                chainRecord(saleChainEntry(number));
        }
        transaction.commit();
    });
}

namespace {

// The sales whose receipt is printed again carry their time as a date and time.
QList<SaleRecord> withTimes(QList<SaleRecord> sales) {
    for (SaleRecord& sale : sales)
        sale.time = QDateTime::fromString(sale.timeText, timeFormat);
    return sales;
}

} // namespace

// Limited to one operator, with lines and times, in number order; saleNumbersBeingPrinted gives
// bare numbers for all operators.
QList<SaleRecord> Store::salesBeingPrinted(const QString& operatorName) {
    return withTimes(
        salesWhere(QStringLiteral("状态 = ? AND 操作员 = ?"), {stateText(SaleState::BeingPrinted), operatorName}));
}

std::optional<SaleRecord> Store::sale(int number) {
    QList<SaleRecord> found = withTimes(salesWhere(QStringLiteral("单号 = ?"), {number}));
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

std::optional<int> Store::lastSettledSaleNumber() {
    std::optional<int> result{};
    operation(QStringLiteral("查找最后一张销售单"), Rerun::Reads, [&] {
        QSqlQuery query = sql::prepared(db(), QStringLiteral("SELECT max(单号) FROM 销售单 WHERE 状态 = ?"));
        query.bindValue(0, stateText(SaleState::Settled));
        run(query, QStringLiteral("查找最后一张销售单"));
        // max over no rows still gives one row, holding NULL. Without the test for NULL an empty
        // journal would answer 0 instead of nothing.
        if (!query.next() || query.value(0).isNull())
            return;
        result = query.value(0).toInt();
    });
    return result;
}

// Both days are included. The keys are compared as text, and the sales come back with timeText but
// without time.
QList<SaleRecord> Store::salesOfDays(const QString& fromDayKey, const QString& toDayKey) {
    return salesWhere(QStringLiteral("日期 BETWEEN ? AND ?"), {fromDayKey, toDayKey});
}

// 日期 is TEXT, so min gives the first key in text order, the same order that BETWEEN uses in
// salesOfDays.
std::optional<QString> Store::firstJournalDay() {
    std::optional<QString> result{};
    operation(QStringLiteral("查找最早的销售单"), Rerun::Reads, [&] {
        QSqlQuery query = sql::prepared(db(), QStringLiteral("SELECT min(日期) FROM 销售单"));
        run(query, QStringLiteral("查找最早的销售单"));
        if (!query.next() || query.value(0).isNull())
            return;
        result = query.value(0).toString();
    });
    return result;
}

// Counts sales in every state, including dropped ones and those still being printed, unlike
// lastSettledSaleNumber.
std::optional<int> Store::lastSaleNumber() {
    std::optional<int> result{};
    operation(QStringLiteral("查找最后一张销售单"), Rerun::Reads, [&] {
        QSqlQuery query = sql::prepared(db(), QStringLiteral("SELECT max(单号) FROM 销售单"));
        run(query, QStringLiteral("查找最后一张销售单"));
        if (!query.next() || query.value(0).isNull())
            return;
        result = query.value(0).toInt();
    });
    return result;
}

QList<int> Store::saleNumbersBeingPrinted() {
    QList<int> result{};
    operation(QStringLiteral("查找打印中的销售单"), Rerun::Reads, [&] {
        QSqlQuery query = sql::prepared(db(), QStringLiteral("SELECT 单号 FROM 销售单 WHERE 状态 = ? ORDER BY 单号"));
        query.bindValue(0, stateText(SaleState::BeingPrinted));
        run(query, QStringLiteral("查找打印中的销售单"));
        QList<int> numbers;
        while (query.next())
            numbers.append(query.value(0).toInt());
        result = numbers;
    });
    return result;
}

// Hands over the numbers one by one as they are read, without building a list, and leaves out the
// number after itself. The block is not run again after a failure, since visit would then get some
// numbers twice. The visitor runs while the query is still open on the connection.
void Store::forEachSaleNumberAfter(int after, NumberOrder order, const std::function<void(int)>& visit) {
    operation(QStringLiteral("读取销售单号"), Rerun::Never, [&] {
        QSqlQuery query = sql::prepared(db(),
                                        QStringLiteral("SELECT 单号 FROM 销售单 WHERE 单号 > ? ORDER BY 单号") +
                                            (order == NumberOrder::Descending ? QStringLiteral(" DESC") : QString()),
                                        sql::Walk::ForwardOnly);
        query.bindValue(0, after);
        run(query, QStringLiteral("读取销售单号"));
        while (query.next())
            visit(query.value(0).toInt());
        // next() returns false both at the end and on an error. Without this test a broken read
        // would pass for a shorter journal.
        if (query.lastError().isValid())
            sql::fail(QStringLiteral("读取销售单号"), query.lastError());
    });
}

// Reads the row of 销售单 alone: the lines and tender rows stay empty even if the sale has some. An
// unknown number gives an empty result, while a read that failed throws.
std::optional<SaleRecord> Store::saleWithoutLines(int number) {
    std::optional<SaleRecord> result{};
    operation(QStringLiteral("读取销售单"), Rerun::Reads, [&] {
        QSqlQuery query = sql::prepared(db(), QStringLiteral("SELECT ") + saleColumnsOf(paymentsOn()) +
                                                  QStringLiteral(" FROM 销售单 WHERE 单号 = ?"));
        query.bindValue(0, number);
        run(query, QStringLiteral("读取销售单"));
        sql::QtRows row(query);
        if (!row.step()) {
            if (query.lastError().isValid())
                sql::fail(QStringLiteral("读取销售单"), query.lastError());
            result = std::nullopt;
            return;
        }
        result = saleFrom(row, paymentsOn());
    });
    return result;
}

// Takes over sales with the numbers they already have. An unknown one is inserted whole, one being
// printed here takes the outcome it arrives with, and any other is skipped. If sale 12 is being
// printed here and arrives settled, it is marked, chained and added to the takings; when it
// arrives a second time it is already settled and changes nothing. The returns, shifts and cash
// movements share the transaction.
void Store::carryOverSales(const QList<SaleRecord>& sales, const QList<ReturnRecord>& returns,
                           const QList<Shift>& shifts, const QList<CashMovement>& movements) {
    operation(QStringLiteral("补入销售单"), Rerun::WritesNotBegun, [&] {
        const QSqlDatabase db = this->db();
        sql::Transaction transaction(db, QStringLiteral("补入销售单"));
        QSqlQuery stateOf = sql::prepared(db, QStringLiteral("SELECT 状态 FROM 销售单 WHERE 单号 = ?"));
        // Has to equal the number of columns from saleColumnsOf: 14, or 16 with the discount and
        // the round-off.
        const int columns = paymentsOn() ? 16 : 14;
        QSqlQuery insert = sql::prepared(
            db, QStringLiteral("INSERT INTO 销售单 (") + saleColumnsOf(paymentsOn()) + QStringLiteral(") VALUES (") +
                    QStringList(columns, QStringLiteral("?")).join(QStringLiteral(", ")) + u')');
        for (const SaleRecord& sale : sales) {
            stateOf.bindValue(0, sale.number);
            run(stateOf, QStringLiteral("读取销售单"));
            const std::optional<QString> state =
                stateOf.next() ? std::optional(stateOf.value(0).toString()) : std::nullopt;
            stateOf.finish();
            if (state) {
                // Only a sale still being printed here has an outcome to take.
                if (*state != stateText(SaleState::BeingPrinted) || sale.state == SaleState::BeingPrinted ||
                    !markBeingPrinted(m_journalStatements->mark, sale.number, sale.state, sale.jobReference,
                                      sale.remark, QStringLiteral("修改销售单状态")))
                    continue;
                // Reached only with a decided state, so a held sale waiting here is either deleted
                // or made ordinary.
                heldSalesFollow(sale.number, sale.state);
            } else {
                int position = 0;
                bindAll(insert, position,
                        {sale.number, sale.timeText, sale.dayKey, sale.operatorName, sale.goodsTotal, sale.cash,
                         sale.cheque, sale.card, sale.change, sale.shopName, sale.note, stateText(sale.state),
                         sale.jobReference.isEmpty() ? QVariant() : QVariant(sale.jobReference),
                         sale.remark.isEmpty() ? QVariant() : QVariant(sale.remark)});
                if (paymentsOn())
                    bindAll(insert, position, {sale.discount, sale.roundOff});
                run(insert, QStringLiteral("补入销售单"));
                // The sale row was inserted alone, so the lines start at index 0.
                insertLines(*m_journalStatements, sale.number, sale.lines, 0);
                if (weighedLinesOn())
                    sql::recordWeighings(db, sale.number, sale.lines);
                if (paymentsOn() && sale.tendersKept)
                    sql::recordTenders(db, sale.number, sale);
            }
            // A sale inserted while still being printed is left out of both the chain and the
            // takings. They follow when it arrives again with an outcome, through the branch that
            // marks it.
            if (sale.state != SaleState::BeingPrinted)
                chainRecord(saleChainEntry(sale.number));
            if (sale.state == SaleState::Settled)
                addTakingsInTransaction(sale.dayKey, sale.amountDue());
        }
        // Like addTakingsInTransaction, these need the open transaction, and they have to come
        // before its commit.
        carryOverReturnsInTransaction(returns);
        carryOverShiftsInTransaction(shifts, movements);
        transaction.commit();
    });
}

namespace {

// The order by 单号 is what the merging in readSales and putTenders relies on. The condition is SQL
// text whose values belong in its placeholders.
QString salesSql(const QString& condition, bool withPayments) {
    return QStringLiteral("SELECT ") + saleColumnsOf(withPayments) + QStringLiteral(" FROM 销售单 WHERE ") + condition +
           QStringLiteral(" ORDER BY 单号");
}

// The condition stands in a subquery on 销售单, so the same text and values select the sales and
// their lines, and its column names need no prefix. With weighings, the LEFT JOIN keeps lines that
// have none, and two added columns tell whether the label row and its weight exist.
QString linesSql(const QString& condition, bool withWeighings) {
    if (!withWeighings)
        return QStringLiteral(
                   "SELECT 单号, 商品编号, 商品名, 数量, 单价 FROM 销售明细 WHERE 单号 IN (SELECT 单号 FROM 销售单 "
                   "WHERE ") +
               condition + QStringLiteral(") ORDER BY 单号, 行号");
    return QStringLiteral(
               "SELECT l.单号, l.商品编号, l.商品名, l.数量, l.单价, w.单号 IS NOT NULL, w.重量 IS NOT NULL, "
               "w.重量, w.金额 FROM 销售明细 l LEFT JOIN 销售称重 w ON w.单号 = l.单号 AND w.行号 = l.行号 "
               "WHERE l.单号 IN (SELECT 单号 FROM 销售单 WHERE ") +
           condition + QStringLiteral(") ORDER BY l.单号, l.行号");
}

// The statement on SQLite's own handle: for a month of sales, Qt's work per value would
// cost more than reading them.
std::unique_ptr<sql::SqliteStatement> onFile(const QSqlDatabase& db, const QString& text, const QString& what,
                                             const QVariantList& values) {
    auto statement = std::make_unique<sql::SqliteStatement>(sql::sqliteHandle(db), text.toUtf8().constData(), what);
    // SQLite counts its parameters from 1, while QSqlQuery in onServer counts from 0.
    for (qsizetype i = 0; i < values.size(); ++i)
        statement->bind(int(i + 1), values.at(i));
    return statement;
}

// Prepares and binds but does not run, so that the caller can finish the sales before running the
// lines. With no values given, the caller binds them later, as finishedSale does.
QSqlQuery onServer(const QSqlDatabase& db, const QString& text, const QVariantList& values) {
    QSqlQuery query = sql::prepared(db, text);
    query.setForwardOnly(true);
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindValue(int(i), values.at(i));
    return query;
}

} // namespace

// A sale with its lines and tenders, inside the operation that finishes it, by statements
// prepared once: the chain's read of each settlement.
SaleRecord Store::finishedSale(int number) {
    const QSqlDatabase db = this->db();
    JournalStatements& statements = *m_journalStatements;
    const auto bySaleNumber = QStringLiteral("单号 = ?");
    const bool withPayments = paymentsOn();
    QList<SaleRecord> found;
    if (sql::engineOf(db) == sql::Engine::Sqlite) {
        if (!statements.saleOnFile) {
            statements.saleOnFile = onFile(db, salesSql(bySaleNumber, withPayments), QStringLiteral("读取销售单"), {});
            statements.linesOnFile =
                onFile(db, linesSql(bySaleNumber, weighedLinesOn()), QStringLiteral("读取销售明细"), {});
            if (withPayments)
                statements.tendersOnFile =
                    onFile(db, sql::tendersSql(bySaleNumber), QStringLiteral("读取付款方式"), {});
        }
        // Opened before the values are bound: SQLite refuses to bind a statement that has been
        // stepped and not reset.
        const sql::SqliteStatement::Run sale(*statements.saleOnFile);
        const sql::SqliteStatement::Run lines(*statements.linesOnFile);
        statements.saleOnFile->bind(1, number);
        statements.linesOnFile->bind(1, number);
        // SQLite can step through several statements at once, so nothing has to happen between the
        // sales and the lines.
        found = readSales(*statements.saleOnFile, *statements.linesOnFile, weighedLinesOn(), withPayments, [] {});
        if (withPayments) {
            const sql::SqliteStatement::Run tenders(*statements.tendersOnFile);
            statements.tendersOnFile->bind(1, number);
            putTenders(*statements.tendersOnFile, found);
        }
    } else {
        if (!statements.saleOnServer) {
            statements.saleOnServer = onServer(db, salesSql(bySaleNumber, withPayments), {});
            statements.linesOnServer = onServer(db, linesSql(bySaleNumber, weighedLinesOn()), {});
            if (withPayments)
                statements.tendersOnServer = onServer(db, sql::tendersSql(bySaleNumber), {});
        }
        QSqlQuery& sales = *statements.saleOnServer;
        QSqlQuery& lines = *statements.linesOnServer;
        sales.bindValue(0, number);
        lines.bindValue(0, number);
        run(sales, QStringLiteral("读取销售单"));
        sql::QtRows saleRows(sales);
        sql::QtRows lineRows(lines);
        // The callback runs after the last sale has been read and before the first line is asked
        // for, which frees the connection for the second query.
        found = readSales(saleRows, lineRows, weighedLinesOn(), withPayments, [&] {
            sales.finish();
            run(lines, QStringLiteral("读取销售明细"));
        });
        lines.finish();
        if (withPayments) {
            QSqlQuery& tenders = *statements.tendersOnServer;
            tenders.bindValue(0, number);
            run(tenders, QStringLiteral("读取付款方式"));
            sql::QtRows tenderRows(tenders);
            putTenders(tenderRows, found);
            tenders.finish();
        }
    }
    // The caller is in the middle of finishing this sale, so a missing row is an error here,
    // whereas sale() gives an empty result for it.
    if (found.isEmpty())
        throw Failure(QStringLiteral("数据库错误: 没有销售单 ") + QString::number(number));
    return found.first();
}

// The sales that meet a condition on 销售单, with their lines, in number order.
QList<SaleRecord> Store::salesWhere(const QString& condition, const QVariantList& values) {
    QList<SaleRecord> result{};
    operation(QStringLiteral("读取销售单"), Rerun::Reads, [&] {
        const QSqlDatabase db = this->db();
        const bool withPayments = paymentsOn();
        if (sql::engineOf(db) == sql::Engine::Sqlite) {
            const auto sales = onFile(db, salesSql(condition, withPayments), QStringLiteral("读取销售单"), values);
            const auto lines =
                onFile(db, linesSql(condition, weighedLinesOn()), QStringLiteral("读取销售明细"), values);
            result = readSales(*sales, *lines, weighedLinesOn(), withPayments, [] {});
            // The temporary statement lives until putTenders returns, as it lasts to the end of
            // the whole expression.
            if (withPayments)
                putTenders(*onFile(db, sql::tendersSql(condition), QStringLiteral("读取付款方式"), values), result);
            return;
        }
        QSqlQuery sales = onServer(db, salesSql(condition, withPayments), values);
        QSqlQuery lines = onServer(db, linesSql(condition, weighedLinesOn()), values);
        run(sales, QStringLiteral("读取销售单"));
        sql::QtRows saleRows(sales);
        sql::QtRows lineRows(lines);
        result = readSales(saleRows, lineRows, weighedLinesOn(), withPayments, [&] {
            sales.finish();
            run(lines, QStringLiteral("读取销售明细"));
        });
        if (withPayments) {
            // Needed only when a third query follows; otherwise the lines query ends with the
            // block.
            lines.finish();
            QSqlQuery tenders = onServer(db, sql::tendersSql(condition), values);
            run(tenders, QStringLiteral("读取付款方式"));
            sql::QtRows tenderRows(tenders);
            putTenders(tenderRows, result);
        }
    });
    return result;
}
