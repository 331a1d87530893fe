// Returns: 退货单 holds one row per return against a sale of the journal, 退货明细 its lines as
// the refund receipt printed them.
#include "store/engine.h"
#include "store/paymentsschema.h"
#include "store/recordstate.h"
#include "store/returnsschema.h"
#include "store/sqlsupport.h"
#include "store/store.h"

#include "core/failure.h"
#include "core/money.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

using sql::boundQuery;
using sql::numberIn;
using sql::run;
using sql::stateText;

// beginCheckedReturn writes 时间 in this format and returnFrom parses it with the same one, so a
// change here makes stored rows unreadable as times.
const auto timeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
// The order matters: returnFrom reads these columns by position, 0 to 11, and both INSERTs into
// 退货单 bind their values in this order.
const auto returnColumns =
    QStringLiteral("退货号, 原单号, 时间, 日期, 操作员, 合计, 现金, 支票, 刷卡, 状态, 打印作业, 说明");
// Both INSERTs into 退货明细 bind in this order; returnLinesSql lists the same columns again with its
// own prefix.
const auto lineColumns = QStringLiteral("退货号, 行号, 原行号, 商品编号, 商品名, 数量, 单价, 金额");

// Fills the return's own row only; its lines and refund rows are added by readReturnsWhere.
ReturnRecord returnFrom(const QSqlQuery& row) {
    ReturnRecord record;
    record.number = row.value(0).toInt();
    record.saleNumber = row.value(1).toInt();
    // The stored text is kept beside the parsed time, so that the carry-over can write it back
    // unchanged even where it does not parse.
    record.timeText = row.value(2).toString();
    record.time = QDateTime::fromString(record.timeText, timeFormat);
    record.dayKey = row.value(3).toString();
    record.operatorName = row.value(4).toString();
    record.total = numberIn(row.value(5), QStringLiteral("合计"));
    record.cash = numberIn(row.value(6), QStringLiteral("现金"));
    record.cheque = numberIn(row.value(7), QStringLiteral("支票"));
    record.card = numberIn(row.value(8), QStringLiteral("刷卡"));
    record.state = sql::stateFrom(row.value(9).toString());
    record.jobReference = row.value(10).toString();
    record.remark = row.value(11).toString();
    return record;
}

// A line of returnLinesSql; with the scale labels' weighings, columns 8 to 10 tell whether a
// label gave the sale's line, whether it has a weight, and the weight.
ReturnLine lineFrom(const QSqlQuery& row, bool weighings) {
    // Starts at column 2: column 0 is the return's number, which the caller matches on, and column
    // 1 serves the order of the rows.
    ReturnLine line{row.value(2).toInt(),
                    numberIn(row.value(3), QStringLiteral("商品编号")),
                    row.value(4).toString(),
                    numberIn(row.value(5), QStringLiteral("数量")),
                    numberIn(row.value(6), QStringLiteral("单价")),
                    numberIn(row.value(7), QStringLiteral("金额"))};
    // The flag is tested first because the query without weighings has no column 8.
    if (weighings && row.value(8).toBool()) {
        Weighing weighing;
        // A matched weighing may have no weight; kilograms then stays as Weighing sets it up.
        if (row.value(9).toBool())
            weighing.kilograms = numberIn(row.value(10), QStringLiteral("重量"));
        // The amount is that of the returned line, not the one the whole sale line was sold for.
        weighing.amount = line.amount;
        line.weighing = weighing;
    }
    return line;
}

// The condition stands in a subquery on 退货单 alone, so its bare column names and its placeholders
// work as in the query for the returns themselves, and the same values can be bound. The order by
// 退货号 is what readReturnsWhere's merge relies on.
QString returnLinesSql(const QString& condition, bool weighings) {
    const QString columns = QStringLiteral("d.退货号, d.行号, d.原行号, d.商品编号, d.商品名, d.数量, d.单价, d.金额");
    const QString inReturns = QStringLiteral(" WHERE d.退货号 IN (SELECT 退货号 FROM 退货单 WHERE ") + condition +
                              QStringLiteral(") ORDER BY d.退货号, d.行号");
    if (!weighings)
        return QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM 退货明细 d") + inReturns;
    // 销售称重 is keyed by the sale, so the way there leads through 退货单's 原单号 and the line's 原行号. The
    // LEFT JOIN keeps lines without a weighing; for them the first added column is false.
    return QStringLiteral("SELECT ") + columns +
           QStringLiteral(", w.单号 IS NOT NULL, w.重量 IS NOT NULL, w.重量 FROM 退货明细 d "
                          "JOIN 退货单 r ON r.退货号 = d.退货号 "
                          "LEFT JOIN 销售称重 w ON w.单号 = r.原单号 AND w.行号 = d.原行号") +
           inReturns;
}

// A walk over rows that a damaged page or a lost connection stopped fails: it never reads as
// the end of the rows.
void walkedToTheEnd(const QSqlQuery& query, const QString& what) {
    // QSqlQuery::next() returns false at the end and on an error alike, so the error is looked at
    // after the loop.
    if (query.lastError().isValid())
        sql::fail(what, query.lastError());
}

[[noreturn]] void notBeingPrinted(int number) {
    throw Failure(QStringLiteral("数据库错误: 退货单 ") + QString::number(number) + QStringLiteral(" 不在打印中"));
}

} // namespace

namespace sql {

// The list is built once, at the first call. The %2 in the statements holds the place of a column
// type and is filled in elsewhere. The indexes serve the searches below by sale, by day and by
// state, and the key of 退货明细 refuses a second line with the same 行号 in one return.
const TableSet& returnsTables() {
    static const TableSet tables{
        QStringLiteral("退货表"),
        {{QStringLiteral("退货单"), returnColumns}, {QStringLiteral("退货明细"), lineColumns}},
        {
            QStringLiteral(
                "CREATE TABLE 退货单 (退货号 INTEGER PRIMARY KEY, 原单号 INTEGER NOT NULL, 时间 TEXT NOT NULL, "
                "日期 TEXT NOT NULL, 操作员 TEXT NOT NULL, 合计 %2 NOT NULL, 现金 %2 NOT NULL, "
                "支票 %2 NOT NULL, 刷卡 %2 NOT NULL, 状态 TEXT NOT NULL, 打印作业 TEXT, 说明 TEXT)"),
            QStringLiteral("CREATE INDEX 退货单_原单号 ON 退货单 (原单号)"),
            QStringLiteral("CREATE INDEX 退货单_日期 ON 退货单 (日期)"),
            QStringLiteral("CREATE INDEX 退货单_状态 ON 退货单 (状态)"),
            QStringLiteral("CREATE TABLE 退货明细 (退货号 INTEGER NOT NULL, 行号 INTEGER NOT NULL, "
                           "原行号 INTEGER NOT NULL, 商品编号 %2, 商品名 TEXT, 数量 %2, 单价 %2, 金额 %2, "
                           "PRIMARY KEY (退货号, 行号))"),
        },
    };
    return tables;
}

} // namespace sql

// Every return but a dropped one counts: one being printed may be settled yet.
ReturnsSoFar Store::returnsSoFar(const SaleRecord& sale) {
    const QSqlDatabase db = this->db();
    ReturnsSoFar soFar;
    // One place per line of the sale, starting at zero, so a line with nothing returned needs no
    // row from the query.
    soFar.returned = QList<double>(sale.lines.size(), 0);
    soFar.beingReturned = QList<double>(sale.lines.size(), 0);
    QSqlQuery lines = boundQuery(
        db,
        QStringLiteral("SELECT d.原行号, r.状态, sum(d.数量) FROM 退货明细 d JOIN 退货单 r ON r.退货号 = d.退货号 "
                       "WHERE r.原单号 = ? AND r.状态 <> ? GROUP BY d.原行号, r.状态"),
        {sale.number, stateText(SaleState::Dropped)});
    run(lines, QStringLiteral("读取退货明细"));
    while (lines.next()) {
        // 原行号 counts from 1, the lists from 0.
        const qsizetype line = lines.value(0).toInt() - 1;
        // A row that points at no line of this sale is passed over, as it would index outside the
        // lists.
        if (line < 0 || line >= sale.lines.size())
            continue;
        const double quantity = numberIn(lines.value(2), QStringLiteral("数量"));
        if (sql::stateFrom(lines.value(1).toString()) == SaleState::Settled)
            soFar.returned[line] += quantity;
        else
            soFar.beingReturned[line] += quantity;
    }
    walkedToTheEnd(lines, QStringLiteral("读取退货明细"));
    lines.finish();
    // A sum over no rows is NULL, so coalesce turns a sale without returns into three zeros.
    QSqlQuery refunds = boundQuery(
        db,
        QStringLiteral("SELECT coalesce(sum(现金), 0), coalesce(sum(支票), 0), coalesce(sum(刷卡), 0) FROM 退货单 "
                       "WHERE 原单号 = ? AND 状态 <> ?"),
        {sale.number, stateText(SaleState::Dropped)});
    run(refunds, QStringLiteral("读取退货单"));
    // An aggregate without GROUP BY gives one row even for an empty table, so a missing row is
    // checked for an error instead of being taken as no refunds.
    if (refunds.next()) {
        soFar.cash = numberIn(refunds.value(0), QStringLiteral("现金"));
        soFar.cheque = numberIn(refunds.value(1), QStringLiteral("支票"));
        soFar.card = numberIn(refunds.value(2), QStringLiteral("刷卡"));
    } else {
        walkedToTheEnd(refunds, QStringLiteral("读取退货单"));
    }
    refunds.finish();
    // Without the tenders table namedKept stays as it was, which lets a reader tell "not recorded"
    // from "recorded, and none".
    if (!returnTendersOn())
        return soFar;
    soFar.namedKept = true;
    // Sorted by name, so that two readings of unchanged refunds give the same list;
    // beginCheckedReturn compares such readings.
    QSqlQuery named =
        boundQuery(db,
                   QStringLiteral("SELECT p.方式, sum(p.金额) FROM 退货付款 p JOIN 退货单 r ON r.退货号 = "
                                  "p.退货号 WHERE r.原单号 = ? AND r.状态 <> ? GROUP BY p.方式 ORDER BY p.方式"),
                   {sale.number, stateText(SaleState::Dropped)});
    run(named, QStringLiteral("读取退款方式"));
    while (named.next()) {
        const QString name = named.value(0).toString();
        if (isNamedTender(name))
            soFar.named.append({name, numberIn(named.value(1), QStringLiteral("金额"))});
    }
    walkedToTheEnd(named, QStringLiteral("读取退款方式"));
    return soFar;
}

// Gives nothing when there is no such sale. The sale and its returns are read in one operation,
// and beginCheckedReturn calls this again inside its own transaction.
std::optional<SaleReturns> Store::saleReturns(int saleNumber) {
    std::optional<SaleReturns> returns;
    operation(QStringLiteral("读取销售单"), Rerun::Reads, [&] {
        // Cleared at the start of the body, so that a second run does not keep what a first one
        // found.
        returns.reset();
        if (std::optional<SaleRecord> found = sale(saleNumber))
            returns = SaleReturns{*found, returnsSoFar(*found)};
    });
    return returns;
}

// seen is what saleReturns gave when the return was put together. No number comes back when that
// no longer holds; a quantity above what may be returned is a Failure instead.
std::optional<int> Store::beginReturn(const ReturnRecord& record, const ReturnsSoFar& seen) {
    std::optional<int> number;
    operation(QStringLiteral("记录退货单"), Rerun::WritesNotBegun, [&] { number = beginCheckedReturn(record, seen); });
    return number;
}

// Takes the lock, reads the sale and its returns anew, checks them, and then writes the return,
// its lines and its refunds in one transaction. The return is left 打印中: the takings stay untouched
// until settleReturn.
std::optional<int> Store::beginCheckedReturn(const ReturnRecord& record, const ReturnsSoFar& seen) {
    const QSqlDatabase db = this->db();
    sql::Transaction transaction(db, QStringLiteral("记录退货单"));
    // The lock has to come before the reading below; otherwise another till could begin a return
    // of the same goods between the check and the INSERT. A dialect whose returnLock is empty runs
    // nothing here.
    if (const QString& lock = sql::dialectOf(db).returnLock; !lock.isEmpty())
        sql::runText(db, lock, QStringLiteral("记录退货单"));
    // Read again under the lock: what the cashier saw must still stand.
    const std::optional<SaleReturns> now = saleReturns(record.saleNumber);
    // The test for a missing sale comes first because the other two look into it. Any difference
    // in the returns so far refuses the return, even if its quantities would still fit.
    if (!now || now->sale.state != SaleState::Settled || now->soFar != seen)
        return std::nullopt;
    // saleLine counts from 1, so the range is checked before it is used as an index. The 1e-9
    // absorbs the rounding of doubles: 0.3 less 0.1 is 0.19999999999999998, and a return of 0.2
    // against it must pass, while 0.21 fails.
    for (const ReturnLine& line : record.lines) {
        if (line.saleLine < 1 || line.saleLine > now->sale.lines.size() ||
            line.quantity > now->returnable(line.saleLine - 1) + 1e-9)
            throw Failure(QStringLiteral("退货数量超过可退数量: 销售单 ") + QString::number(record.saleNumber) +
                          QStringLiteral(" 第 ") + QString::number(line.saleLine) + QStringLiteral(" 行"));
    }
    // The number is one above the highest in the table, 1 when it is empty, and is worked out in
    // the INSERT itself; RETURNING hands it back. As dropReturn leaves its row in place, a dropped
    // return's number is not given out again by that.
    QSqlQuery insert =
        sql::prepared(db, QStringLiteral("INSERT INTO 退货单 (") + returnColumns +
                              QStringLiteral(") VALUES ((SELECT coalesce(max(退货号), 0) + 1 FROM 退货单), "
                                             "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL) RETURNING 退货号"));
    // Ten values for the ten placeholders: the number and the NULL for 说明 are in the statement's
    // text. Money is rounded before it is stored, so later sums in SQL add rounded amounts.
    const QVariantList values{record.saleNumber,
                              record.time.toString(timeFormat),
                              record.dayKey,
                              record.operatorName,
                              moneyRounded(record.total),
                              moneyRounded(record.cash),
                              moneyRounded(record.cheque),
                              moneyRounded(record.card),
                              stateText(SaleState::BeingPrinted),
                              record.jobReference.isEmpty() ? QVariant() : QVariant(record.jobReference)};
    for (qsizetype i = 0; i < values.size(); ++i)
        insert.bindValue(int(i), values.at(i));
    run(insert, QStringLiteral("记录退货单"));
    if (!insert.next())
        throw Failure(QStringLiteral("数据库错误: 记录退货单\n没有取得退货号"));
    // Read before finish(), which gives up the row.
    const int number = insert.value(0).toInt();
    insert.finish();
    QSqlQuery lines = sql::prepared(db, QStringLiteral("INSERT INTO 退货明细 (") + lineColumns +
                                            QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    // 行号 is the place on the refund receipt, 原行号 the line of the sale. If only the sale's third
    // line comes back, it is stored with 行号 1 and 原行号 3.
    for (qsizetype i = 0; i < record.lines.size(); ++i) {
        const ReturnLine& line = record.lines.at(i);
        const QVariantList lineValues{number,    int(i + 1),    line.saleLine, line.goodsNumber,
                                      line.name, line.quantity, line.price,    moneyRounded(line.amount)};
        for (qsizetype j = 0; j < lineValues.size(); ++j)
            lines.bindValue(int(j), lineValues.at(j));
        run(lines, QStringLiteral("记录退货明细"));
    }
    // Still inside the transaction, so a return is not committed without its refund rows when the
    // tenders are kept.
    if (returnTendersOn())
        sql::recordRefunds(db, number, record);
    transaction.commit();
    return number;
}

// Fails when the return is not being printed, whether it is unknown, settled already or dropped.
void Store::settleReturn(int number, const QString& jobReference, const QString& remark) {
    operation(QStringLiteral("结算退货单"), Rerun::WritesNotBegun,
              [&] { settleBegunReturn(number, jobReference, remark); });
}

// The order counts: read the day and total, mark the return settled, add it to the chain, take it
// off the takings, commit. A failure on the way leaves before the commit.
void Store::settleBegunReturn(int number, const QString& jobReference, const QString& remark) {
    const QSqlDatabase db = this->db();
    sql::Transaction transaction(db, QStringLiteral("结算退货单"));
    // Read ahead of the mark, since the condition on 打印中 would find nothing after it.
    QSqlQuery facts = boundQuery(db, QStringLiteral("SELECT 日期, 合计 FROM 退货单 WHERE 退货号 = ? AND 状态 = ?"),
                                 {number, stateText(SaleState::BeingPrinted)});
    run(facts, QStringLiteral("读取退货单"));
    // A refund comes off the takings once: only while its return is still being printed.
    if (!facts.next())
        notBeingPrinted(number);
    const QString day = facts.value(0).toString();
    // The refund comes off the day of the return, not that of the sale: a return with a 合计 of
    // 12.50 adds -12.50 to the takings of its own 日期.
    const double refund = numberIn(facts.value(1), QStringLiteral("合计"));
    facts.finish();
    QSqlQuery mark = sql::prepared(
        db, QStringLiteral("UPDATE 退货单 SET 状态 = ?, 打印作业 = ?, 说明 = ? WHERE 退货号 = ? AND 状态 = ?"));
    // The UPDATE tests the state once more. If another connection settled or dropped the return
    // since the reading above, no row is changed and the takings are not reached.
    if (!sql::markBeingPrinted(mark, number, SaleState::Settled, jobReference, remark,
                               QStringLiteral("修改退货单状态")))
        notBeingPrinted(number);
    // Before the takings, as a sale's: on a server the chain's lock comes before the day's.
    chainRecord(returnChainEntry(number));
    // Last before the commit, as a sale's takings: from here other tills settling on this day wait.
    addTakingsInTransaction(day, -refund);
    transaction.commit();
}

// The takings are left alone, because beginning a return took nothing off them. The row and its
// lines stay; returnsSoFar skips dropped returns, so their quantities and refunds no longer count
// against the sale.
void Store::dropReturn(int number, const QString& remark) {
    operation(QStringLiteral("作废退货单"), Rerun::WritesNotBegun, [&] {
        const QSqlDatabase db = this->db();
        sql::Transaction transaction(db, QStringLiteral("作废退货单"));
        QSqlQuery mark = sql::prepared(
            db, QStringLiteral("UPDATE 退货单 SET 状态 = ?, 打印作业 = ?, 说明 = ? WHERE 退货号 = ? AND 状态 = ?"));
        // The empty job reference is bound as NULL and clears the one stored when the return was
        // begun.
        if (!sql::markBeingPrinted(mark, number, SaleState::Dropped, QString(), remark,
                                   QStringLiteral("修改退货单状态")))
            notBeingPrinted(number);
        // Inside the transaction, so the chain's entry and the new state are committed together.
        chainRecord(returnChainEntry(number));
        transaction.commit();
    });
}

// The returns that meet a condition on 退货单, with their lines, in number order. The lines are
// read once the returns have been: a server's connection reads one query at a time.
QList<ReturnRecord> Store::returnsWhere(const QString& condition, const QVariantList& values) {
    // The condition becomes part of the SQL text, and the values are bound to its placeholders in
    // order. The same pair is used for up to three queries, so it may name columns of 退货单 only.
    QList<ReturnRecord> found;
    operation(QStringLiteral("读取退货单"), Rerun::Reads, [&] { found = readReturnsWhere(condition, values); });
    return found;
}

// Reads the returns, then their lines, then their refund rows, each in ascending 退货号, and merges
// them in one pass per query instead of asking again for each return.
QList<ReturnRecord> Store::readReturnsWhere(const QString& condition, const QVariantList& values) {
    const QSqlDatabase db = this->db();
    QSqlQuery returns = boundQuery(db,
                                   QStringLiteral("SELECT ") + returnColumns + QStringLiteral(" FROM 退货单 WHERE ") +
                                       condition + QStringLiteral(" ORDER BY 退货号"),
                                   values);
    run(returns, QStringLiteral("读取退货单"));
    QList<ReturnRecord> found;
    while (returns.next())
        found.append(returnFrom(returns));
    walkedToTheEnd(returns, QStringLiteral("读取退货单"));
    // Finished before the next query starts, so that the connection is free for it.
    returns.finish();
    // weighedLinesOn() must answer the same here and in the loop below, as it decides both which
    // columns are selected and which lineFrom reads.
    QSqlQuery lines = boundQuery(db, returnLinesSql(condition, weighedLinesOn()), values);
    run(lines, QStringLiteral("读取退货明细"));
    qsizetype at = 0;
    while (lines.next()) {
        const int number = lines.value(0).toInt();
        // The index only moves forward. With returns 4 and 7 and lines of 4, 4 and 7, it stays at
        // 0 for the first two lines and moves to 1 for the third. This works only while both
        // queries sort by 退货号.
        while (at < found.size() && found.at(at).number < number)
            ++at;
        // A line whose return is not in the list is dropped, which can happen when a return comes
        // to meet the condition between the two queries.
        if (at < found.size() && found.at(at).number == number)
            found[at].lines.append(lineFrom(lines, weighedLinesOn()));
    }
    walkedToTheEnd(lines, QStringLiteral("读取退货明细"));
    lines.finish();
    if (!returnTendersOn())
        return found;
    QSqlQuery refunds = boundQuery(db, sql::refundsSql(condition), values);
    run(refunds, QStringLiteral("读取退款方式"));
    // Back to the first return, because the refund rows start again from the lowest number.
    at = 0;
    while (refunds.next()) {
        const int number = refunds.value(0).toInt();
        while (at < found.size() && found.at(at).number < number)
            ++at;
        if (at >= found.size() || found.at(at).number != number)
            continue;
        const TenderAmount row{refunds.value(1).toString(), numberIn(refunds.value(2), QStringLiteral("金额"))};
        // refundRows holds each row read, which the carry-over needs to copy them; namedRefunds
        // holds just those that isNamedTender accepts.
        found[at].refundRows.append(row);
        if (isNamedTender(row.name))
            found[at].namedRefunds.append(row);
    }
    walkedToTheEnd(refunds, QStringLiteral("读取退款方式"));
    return found;
}

QList<ReturnRecord> Store::returnsBeingPrinted(const QString& operatorName) {
    return returnsWhere(QStringLiteral("状态 = ? AND 操作员 = ?"), {stateText(SaleState::BeingPrinted), operatorName});
}

// 退货号 is the primary key, so at most one return is found.
std::optional<ReturnRecord> Store::returnRecord(int number) {
    const QList<ReturnRecord> found = returnsWhere(QStringLiteral("退货号 = ?"), {number});
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

// Returns being printed and dropped ones are passed over, so this can be lower than
// lastReturnNumber.
std::optional<int> Store::lastSettledReturnNumber() {
    std::optional<int> number;
    operation(QStringLiteral("查找最后一张退货单"), Rerun::Reads, [&] {
        QSqlQuery query = boundQuery(db(), QStringLiteral("SELECT max(退货号) FROM 退货单 WHERE 状态 = ?"),
                                     {stateText(SaleState::Settled)});
        run(query, QStringLiteral("查找最后一张退货单"));
        // max() over no rows still gives one row, holding NULL; without the isNull test that would
        // read as return 0.
        number = query.next() && !query.value(0).isNull() ? std::optional(query.value(0).toInt()) : std::nullopt;
    });
    return number;
}

// Both days are included. 日期 is text and is compared as text, so the keys must sort in the order
// of the days.
QList<ReturnRecord> Store::returnsOfDays(const QString& fromDayKey, const QString& toDayKey) {
    return returnsWhere(QStringLiteral("日期 BETWEEN ? AND ?"), {fromDayKey, toDayKey});
}

// Counts returns in any state, dropped and being printed included.
std::optional<int> Store::lastReturnNumber() {
    std::optional<int> number;
    operation(QStringLiteral("查找最后一张退货单"), Rerun::Reads, [&] {
        QSqlQuery query = boundQuery(db(), QStringLiteral("SELECT max(退货号) FROM 退货单"), {});
        run(query, QStringLiteral("查找最后一张退货单"));
        number = query.next() && !query.value(0).isNull() ? std::optional(query.value(0).toInt()) : std::nullopt;
    });
    return number;
}

// Gives the numbers alone, in ascending order, without reading lines or refunds.
QList<int> Store::returnNumbersWhere(const QString& condition, const QVariantList& values) {
    QList<int> numbers;
    operation(QStringLiteral("读取退货号"), Rerun::Reads, [&] {
        // The loop appends, so a second run of the body would otherwise list numbers twice.
        numbers.clear();
        QSqlQuery query = boundQuery(
            db(), QStringLiteral("SELECT 退货号 FROM 退货单 WHERE ") + condition + QStringLiteral(" ORDER BY 退货号"),
            values);
        run(query, QStringLiteral("读取退货号"));
        while (query.next())
            numbers.append(query.value(0).toInt());
        walkedToTheEnd(query, QStringLiteral("读取退货号"));
    });
    return numbers;
}

// Of all operators, unlike returnsBeingPrinted.
QList<int> Store::returnNumbersBeingPrinted() {
    return returnNumbersWhere(QStringLiteral("状态 = ?"), {stateText(SaleState::BeingPrinted)});
}

// The given number itself is left out.
QList<int> Store::returnNumbersAfter(int number) {
    return returnNumbersWhere(QStringLiteral("退货号 > ?"), {number});
}

// Inside the carry-over's transaction: each return as the replaced file holds it.
void Store::carryOverReturnsInTransaction(const QList<ReturnRecord>& returns) {
    // With nothing to carry over, no statement on the returns tables is prepared.
    if (returns.isEmpty())
        return;
    const QSqlDatabase db = this->db();
    QSqlQuery stateOf = sql::prepared(db, QStringLiteral("SELECT 状态 FROM 退货单 WHERE 退货号 = ?"));
    // Unlike in beginCheckedReturn the number is bound too: a return keeps the one it had.
    QSqlQuery insert = sql::prepared(db, QStringLiteral("INSERT INTO 退货单 (") + returnColumns +
                                             QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery lines = sql::prepared(db, QStringLiteral("INSERT INTO 退货明细 (") + lineColumns +
                                            QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery mark = sql::prepared(
        db, QStringLiteral("UPDATE 退货单 SET 状态 = ?, 打印作业 = ?, 说明 = ? WHERE 退货号 = ? AND 状态 = ?"));
    const auto bind = [](QSqlQuery& query, const QVariantList& values) {
        for (qsizetype i = 0; i < values.size(); ++i)
            query.bindValue(int(i), values.at(i));
    };
    const auto orNull = [](const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); };
    // A return missing here is inserted whole; one still 打印中 here takes the record's outcome; any
    // other is skipped before the chain and the takings. So if return 12 over 30.00 is carried
    // over settled, 30.00 comes off once: a second pass finds it 已结算 and goes on to the next.
    for (const ReturnRecord& record : returns) {
        stateOf.bindValue(0, record.number);
        run(stateOf, QStringLiteral("读取退货单"));
        const std::optional<QString> state = stateOf.next() ? std::optional(stateOf.value(0).toString()) : std::nullopt;
        // The state has been copied out, and the query is closed before the writes below and the
        // next round use the connection.
        stateOf.finish();
        if (state) {
            // Only a return still being printed here has an outcome to take.
            if (*state != stateText(SaleState::BeingPrinted) || record.state == SaleState::BeingPrinted ||
                !sql::markBeingPrinted(mark, record.number, record.state, record.jobReference, record.remark,
                                       QStringLiteral("修改退货单状态")))
                continue;
        } else {
            // Time text and amounts go in as the record holds them, with no formatting or
            // rounding, so that the copy matches its source.
            bind(insert, {record.number, record.saleNumber, record.timeText, record.dayKey, record.operatorName,
                          record.total, record.cash, record.cheque, record.card, stateText(record.state),
                          orNull(record.jobReference), orNull(record.remark)});
            run(insert, QStringLiteral("补入退货单"));
            for (qsizetype i = 0; i < record.lines.size(); ++i) {
                const ReturnLine& line = record.lines.at(i);
                // The lines are numbered from 1 in list order, which is the 行号 order that
                // readReturnsWhere gives them in.
                bind(lines, {record.number, int(i + 1), line.saleLine, line.goodsNumber, line.name, line.quantity,
                             line.price, line.amount});
                run(lines, QStringLiteral("补入退货明细"));
            }
            // A record without refund rows adds none, and without the tenders table they are left
            // out.
            if (returnTendersOn() && !record.refundRows.isEmpty())
                sql::recordRefundRows(db, record.number, record.refundRows);
        }
        // A return still being printed gets no entry yet; settleReturn or dropReturn adds it along
        // with the outcome.
        if (record.state != SaleState::BeingPrinted)
            chainRecord(returnChainEntry(record.number));
        // Reached by returns newly inserted as settled and by those just marked so. Dropped ones
        // took nothing from the takings, so they change nothing here.
        if (record.state == SaleState::Settled)
            addTakingsInTransaction(record.dayKey, -record.total);
    }
}
