// The shifts 班次 and the cash movements 存取款 of the drawer.
#include "store/engine.h"
#include "store/recordstate.h"
#include "store/shiftsschema.h"
#include "store/sqlsupport.h"
#include "store/store.h"

#include "core/failure.h"
#include "core/money.h"

#include <QSqlQuery>

#include <limits>

namespace {

using sql::boundQuery;
using sql::numberIn;
using sql::run;
using sql::shiftStateText;
using sql::stateText;

// Year first and zero-padded, so that comparing the texts compares the times; shiftsOfDays relies
// on this in its BETWEEN.
const auto timeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
// shiftFrom reads these columns by position, 0 to 15, so the order here and the indexes there have
// to change together. shiftsTables names the same list beside its CREATE TABLE.
const auto shiftColumns = QStringLiteral("班次号, 操作员, 开始, 结束, 日期, 备用金, 应有现金, 实点现金, 差额, 状态, "
                                         "此前单号, 此前退货号, 末单号, 末退货号, 打印作业, 备注");
// Read by position in movementFrom, and also used as the column list of two INSERTs, in
// beginCashMovement and in the carry-over, whose values have to follow this order.
const auto movementColumns = QStringLiteral("号, 班次号, 时间, 日期, 操作员, 类别, 金额, 说明, 状态, 打印作业, 备注");

// Stores empty text as NULL, so that a column has one form for "nothing given"; reading NULL back
// with toString gives empty text again.
QVariant textOrNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Text that is neither of the two compared here reads as open.
ShiftState shiftStateFrom(const QString& text) {
    if (text == shiftStateText(ShiftState::BeingPrinted))
        return ShiftState::BeingPrinted;
    if (text == shiftStateText(ShiftState::HandedOver))
        return ShiftState::HandedOver;
    return ShiftState::Open;
}

// Expects a row selected with shiftColumns. In an open shift the columns of the handover are NULL:
// its texts read as empty and its last numbers as 0, so lastSale and lastReturn mean something
// only once a handover has begun.
Shift shiftFrom(const QSqlQuery& row) {
    Shift shift;
    shift.number = row.value(0).toInt();
    shift.operatorName = row.value(1).toString();
    shift.startText = row.value(2).toString();
    shift.endText = row.value(3).toString();
    shift.dayKey = row.value(4).toString();
    shift.openingFloat = numberIn(row.value(5), QStringLiteral("备用金"));
    shift.expectedCash = numberIn(row.value(6), QStringLiteral("应有现金"));
    shift.countedCash = numberIn(row.value(7), QStringLiteral("实点现金"));
    shift.difference = numberIn(row.value(8), QStringLiteral("差额"));
    shift.state = shiftStateFrom(row.value(9).toString());
    shift.salesBefore = row.value(10).toInt();
    shift.returnsBefore = row.value(11).toInt();
    shift.lastSale = row.value(12).toInt();
    shift.lastReturn = row.value(13).toInt();
    shift.jobReference = row.value(14).toString();
    shift.remark = row.value(15).toString();
    return shift;
}

// Compares with the same texts that cashMovementKindText writes; what is neither 存入 nor 取出 reads
// as an opened drawer.
CashMovementKind kindFrom(const QString& text) {
    for (const CashMovementKind kind : {CashMovementKind::In, CashMovementKind::Out})
        if (text == cashMovementKindText(kind))
            return kind;
    return CashMovementKind::DrawerOpened;
}

CashMovement movementFrom(const QSqlQuery& row) {
    CashMovement movement;
    movement.number = row.value(0).toInt();
    movement.shiftNumber = row.value(1).toInt();
    movement.timeText = row.value(2).toString();
    // The time is parsed from the stored text, which is kept beside it; text in another form gives
    // an invalid QDateTime while timeText still shows what the row holds.
    movement.time = QDateTime::fromString(movement.timeText, timeFormat);
    movement.dayKey = row.value(3).toString();
    movement.operatorName = row.value(4).toString();
    movement.kind = kindFrom(row.value(5).toString());
    movement.amount = numberIn(row.value(6), QStringLiteral("金额"));
    movement.reason = row.value(7).toString();
    movement.state = sql::stateFrom(row.value(8).toString());
    movement.jobReference = row.value(9).toString();
    movement.remark = row.value(10).toString();
    return movement;
}

// Numbers and the one open shift of an operator are taken under one lock on a server.
void lockShifts(const QSqlDatabase& db, const QString& what) {
    // A dialect with no need of a lock statement leaves this text empty, and nothing is run then.
    if (const QString& lock = sql::dialectOf(db).shiftLock; !lock.isEmpty())
        sql::runText(db, lock, what);
}

// The highest number in use, 0 for an empty table. Column and table become part of the SQL text
// and are not bound, so they have to be names fixed in the code.
int highest(const QSqlDatabase& db, const QString& column, const QString& table) {
    QSqlQuery query = sql::prepared(db, QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2").arg(column, table));
    run(query, QStringLiteral("读取") + table);
    return query.next() ? query.value(0).toInt() : 0;
}

// Called before the transaction is committed, so that a change of state that found no matching row
// ends the operation instead of passing as done.
[[noreturn]] void movementNotBeingPrinted(int number) {
    throw Failure(QStringLiteral("数据库错误: 存取款 ") + QString::number(number) + QStringLiteral(" 不在打印中"));
}

[[noreturn]] void shiftNotBeingPrinted(int number) {
    throw Failure(QStringLiteral("数据库错误: 班次 ") + QString::number(number) +
                  QStringLiteral(" 的交班单不在打印中"));
}

} // namespace

namespace sql {

// These texts are what the column 状态 holds and what the WHERE clauses here compare with; changing
// one would leave the rows already stored under the old text unmatched.
QString shiftStateText(ShiftState state) {
    switch (state) {
    case ShiftState::Open:
        return QStringLiteral("当班");
    case ShiftState::BeingPrinted:
        return QStringLiteral("打印中");
    case ShiftState::HandedOver:
        break;
    }
    return QStringLiteral("已交班");
}

// Built on the first call and shared from then on. The amount columns still carry %2 where their
// type belongs, which has to be filled in before the statements can run. A new column has to be
// added to the column list, the CREATE TABLE, the row reader and the carry-over's statements
// alike.
const TableSet& shiftsTables() {
    static const TableSet tables{
        QStringLiteral("班次表"),
        {{QStringLiteral("班次"), shiftColumns}, {QStringLiteral("存取款"), movementColumns}},
        {
            QStringLiteral("CREATE TABLE 班次 (班次号 INTEGER PRIMARY KEY, 操作员 TEXT NOT NULL, 开始 TEXT NOT NULL, "
                           "结束 TEXT, 日期 TEXT, 备用金 %2 NOT NULL, 应有现金 %2, 实点现金 %2, 差额 %2, "
                           "状态 TEXT NOT NULL, 此前单号 INTEGER NOT NULL, 此前退货号 INTEGER NOT NULL, "
                           "末单号 INTEGER, 末退货号 INTEGER, 打印作业 TEXT, 备注 TEXT)"),
            QStringLiteral("CREATE INDEX 班次_操作员 ON 班次 (操作员, 状态)"),
            QStringLiteral("CREATE INDEX 班次_日期 ON 班次 (日期)"),
            QStringLiteral("CREATE TABLE 存取款 (号 INTEGER PRIMARY KEY, 班次号 INTEGER NOT NULL, 时间 TEXT NOT NULL, "
                           "日期 TEXT NOT NULL, 操作员 TEXT NOT NULL, 类别 TEXT NOT NULL, 金额 %2 NOT NULL, "
                           "说明 TEXT, 状态 TEXT NOT NULL, 打印作业 TEXT, 备注 TEXT)"),
            QStringLiteral("CREATE INDEX 存取款_班次号 ON 存取款 (班次号)"),
            QStringLiteral("CREATE INDEX 存取款_日期 ON 存取款 (日期)"),
        },
    };
    return tables;
}

} // namespace sql

// The condition is SQL text with a ? for each value, bound in the order given. Rows come in the
// order of their numbers, so a caller that takes the last one gets the highest.
QList<Shift> Store::shiftsWhere(const QString& condition, const QVariantList& values) {
    QList<Shift> found;
    operation(QStringLiteral("读取班次"), Rerun::Reads, [&] {
        // Emptied inside the operation, so that a second run of this body would not list the rows
        // twice.
        found.clear();
        QSqlQuery query = boundQuery(db(),
                                     QStringLiteral("SELECT ") + shiftColumns + QStringLiteral(" FROM 班次 WHERE ") +
                                         condition + QStringLiteral(" ORDER BY 班次号"),
                                     values);
        run(query, QStringLiteral("读取班次"));
        while (query.next())
            found.append(shiftFrom(query));
    });
    return found;
}

// Works as shiftsWhere does, for the cash movements, in the order of 号.
QList<CashMovement> Store::movementsWhere(const QString& condition, const QVariantList& values) {
    QList<CashMovement> found;
    operation(QStringLiteral("读取存取款"), Rerun::Reads, [&] {
        found.clear();
        QSqlQuery query =
            boundQuery(db(),
                       QStringLiteral("SELECT ") + movementColumns + QStringLiteral(" FROM 存取款 WHERE ") + condition +
                           QStringLiteral(" ORDER BY 号"),
                       values);
        run(query, QStringLiteral("读取存取款"));
        while (query.next())
            found.append(movementFrom(query));
    });
    return found;
}

// A shift whose handover is being printed still counts as current, since only 已交班 is excluded.
std::optional<Shift> Store::currentShift(const QString& operatorName) {
    const QList<Shift> found =
        shiftsWhere(QStringLiteral("操作员 = ? AND 状态 <> ?"), {operatorName, shiftStateText(ShiftState::HandedOver)});
    if (found.isEmpty())
        return std::nullopt;
    return found.last();
}

std::optional<Shift> Store::shift(int number) {
    const QList<Shift> found = shiftsWhere(QStringLiteral("班次号 = ?"), {number});
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

// Gives the new shift's number, or nothing when the operator already has a shift that is not
// handed over. The check, the starting marks and the INSERT share one transaction, so that the
// shift begins from the journal it was checked against.
std::optional<int> Store::openShift(const QString& operatorName, const QDateTime& start, double openingFloat) {
    std::optional<int> number;
    operation(QStringLiteral("开班"), Rerun::WritesNotBegun, [&] {
        number.reset();
        const QSqlDatabase db = this->db();
        sql::Transaction transaction(db, QStringLiteral("开班"));
        // Taken before the count and the numbering: otherwise two tills could both find no open
        // shift for the operator, or both work out the same next number.
        lockShifts(db, QStringLiteral("开班"));
        QSqlQuery open = boundQuery(db, QStringLiteral("SELECT count(*) FROM 班次 WHERE 操作员 = ? AND 状态 <> ?"),
                                    {operatorName, shiftStateText(ShiftState::HandedOver)});
        run(open, QStringLiteral("读取班次"));
        // Leaves without a commit and with the number unset, which tells the caller that no shift
        // was opened.
        if (open.next() && open.value(0).toInt() > 0)
            return;
        open.finish();
        // The mark below which sales are not this shift's: with 120 as the highest number now, its
        // own sales start at 121. Sales in every state count, as the mark is about numbers and not
        // about takings.
        const int salesBefore = highest(db, QStringLiteral("单号"), QStringLiteral("销售单"));
        // With returns switched off 退货单 is not queried, and the mark is 0.
        const int returnsBefore = returnsOn() ? highest(db, QStringLiteral("退货号"), QStringLiteral("退货单")) : 0;
        // The number is worked out within the INSERT itself, 1 for an empty table, and RETURNING
        // hands it back without a second query.
        QSqlQuery insert = boundQuery(
            db,
            QStringLiteral(
                "INSERT INTO 班次 (班次号, 操作员, 开始, 备用金, 状态, 此前单号, 此前退货号) "
                "VALUES ((SELECT coalesce(max(班次号), 0) + 1 FROM 班次), ?, ?, ?, ?, ?, ?) RETURNING 班次号"),
            {operatorName, start.toString(timeFormat), moneyRounded(openingFloat), shiftStateText(ShiftState::Open),
             salesBefore, returnsBefore});
        run(insert, QStringLiteral("开班"));
        if (!insert.next())
            throw Failure(QStringLiteral("数据库错误: 开班\n没有取得班次号"));
        number = insert.value(0).toInt();
        insert.finish();
        transaction.commit();
    });
    return number;
}

// Gathers the settled sales, returns and cash movements of a shift. Sales and returns do not name
// their shift and are found by operator and number range, whereas movements carry the shift's
// number.
ShiftRecords Store::shiftRecords(const Shift& shift) {
    // An open shift has no last number yet, so the range is left open upwards with the largest
    // int. Once a handover has begun, the stored number closes it, and later sales of the same
    // operator stay out.
    const int lastSale = shift.state == ShiftState::Open ? std::numeric_limits<int>::max() : shift.lastSale;
    const int lastReturn = shift.state == ShiftState::Open ? std::numeric_limits<int>::max() : shift.lastReturn;
    ShiftRecords records;
    // The lower end is excluded and the upper one included: salesBefore 120 and lastSale 135 take
    // 121 to 135. Both %1 are replaced by the same column. The operator has to be tested too,
    // since other operators' sales fall into the same range.
    const auto inShift = QStringLiteral("操作员 = ? AND 状态 = ? AND %1 > ? AND %1 <= ?");
    records.sales = salesWhere(inShift.arg(QStringLiteral("单号")),
                               {shift.operatorName, stateText(SaleState::Settled), shift.salesBefore, lastSale});
    // Without returns the list stays empty, and the figures made from it are 0.
    if (returnsOn())
        records.returns =
            returnsWhere(inShift.arg(QStringLiteral("退货号")),
                         {shift.operatorName, stateText(SaleState::Settled), shift.returnsBefore, lastReturn});
    records.movements =
        movementsWhere(QStringLiteral("班次号 = ? AND 状态 = ?"), {shift.number, stateText(SaleState::Settled)});
    return records;
}

// Moves an open shift to 打印中 with the figures counted for it. False means that no open shift of
// that number was there, for instance because another till had already begun its handover.
// settleHandover or dropHandover has to follow.
bool Store::beginHandover(const Shift& handover) {
    bool begun = false;
    operation(QStringLiteral("交班"), Rerun::WritesNotBegun, [&] {
        const QSqlDatabase db = this->db();
        sql::Transaction transaction(db, QStringLiteral("交班"));
        lockShifts(db, QStringLiteral("交班"));
        // The last numbers are read here, in the transaction that changes the state; lastSale and
        // lastReturn of the shift passed in are not used.
        const int lastSale = highest(db, QStringLiteral("单号"), QStringLiteral("销售单"));
        const int lastReturn = returnsOn() ? highest(db, QStringLiteral("退货号"), QStringLiteral("退货单")) : 0;
        // Testing the old state in the WHERE makes check and change one step: a second attempt
        // finds 打印中, changes no row and gives false.
        QSqlQuery mark = boundQuery(
            db,
            QStringLiteral("UPDATE 班次 SET 状态 = ?, 结束 = ?, 日期 = ?, 应有现金 = ?, 实点现金 = ?, 差额 = ?, "
                           "末单号 = ?, 末退货号 = ?, 打印作业 = ? WHERE 班次号 = ? AND 状态 = ?"),
            {shiftStateText(ShiftState::BeingPrinted), handover.endText, handover.dayKey,
             moneyRounded(handover.expectedCash), moneyRounded(handover.countedCash), moneyRounded(handover.difference),
             lastSale, lastReturn, textOrNull(handover.jobReference), handover.number,
             shiftStateText(ShiftState::Open)});
        run(mark, QStringLiteral("交班"));
        begun = mark.numRowsAffected() == 1;
        transaction.commit();
    });
    return begun;
}

// Makes a handover final once its slip is out. The figures stored by beginHandover stay as they
// are; only the state, the print job and the remark are written.
void Store::settleHandover(int number, const QString& jobReference, const QString& remark) {
    operation(QStringLiteral("交班"), Rerun::WritesNotBegun, [&] {
        const QSqlDatabase db = this->db();
        sql::Transaction transaction(db, QStringLiteral("交班"));
        QSqlQuery mark = boundQuery(
            db, QStringLiteral("UPDATE 班次 SET 状态 = ?, 打印作业 = ?, 备注 = ? WHERE 班次号 = ? AND 状态 = ?"),
            {shiftStateText(ShiftState::HandedOver), textOrNull(jobReference), textOrNull(remark), number,
             shiftStateText(ShiftState::BeingPrinted)});
        run(mark, QStringLiteral("交班"));
        // Checked before the chain is written, so that a shift which was not being printed gets no
        // entry for a handover that did not take place.
        if (mark.numRowsAffected() != 1)
            shiftNotBeingPrinted(number);
        // Has to come after the UPDATE: the entry is built from the row read back, which would
        // otherwise still show 打印中. It comes before the commit, so that row and entry belong to
        // the same transaction.
        chainRecord(shiftChainEntry(number));
        transaction.commit();
    });
}

// The handover did not happen: the shift goes on as it was, its figures of the attempt gone.
void Store::dropHandover(int number, const QString& remark) {
    operation(QStringLiteral("取消交班"), Rerun::WritesNotBegun, [&] {
        const QSqlDatabase db = this->db();
        sql::Transaction transaction(db, QStringLiteral("取消交班"));
        // Clears the columns beginHandover filled, so that the row looks like an open shift again
        // and shiftRecords takes its range as open; the remark alone tells of the attempt. No
        // chain entry is made, as the shift is not final.
        QSqlQuery mark = boundQuery(
            db,
            QStringLiteral("UPDATE 班次 SET 状态 = ?, 结束 = NULL, 日期 = NULL, 应有现金 = NULL, 实点现金 = NULL, "
                           "差额 = NULL, 末单号 = NULL, 末退货号 = NULL, 打印作业 = NULL, 备注 = ? "
                           "WHERE 班次号 = ? AND 状态 = ?"),
            {shiftStateText(ShiftState::Open), textOrNull(remark), number, shiftStateText(ShiftState::BeingPrinted)});
        run(mark, QStringLiteral("取消交班"));
        if (mark.numRowsAffected() != 1)
            shiftNotBeingPrinted(number);
        transaction.commit();
    });
}

// The shifts for which settleHandover or dropHandover is still to be called.
QList<Shift> Store::shiftsBeingPrinted(const QString& operatorName) {
    return shiftsWhere(QStringLiteral("操作员 = ? AND 状态 = ?"),
                       {operatorName, shiftStateText(ShiftState::BeingPrinted)});
}

// With no shift handed over, max gives NULL, which equals no number, so the list is empty and the
// result is nothing.
std::optional<int> Store::lastHandedOverShiftNumber() {
    const QList<Shift> found = shiftsWhere(QStringLiteral("班次号 = (SELECT max(班次号) FROM 班次 WHERE 状态 = ?)"),
                                           {shiftStateText(ShiftState::HandedOver)});
    if (found.isEmpty())
        return std::nullopt;
    return found.first().number;
}

// A shift belongs to the days it was opened or handed over on.
QList<Shift> Store::shiftsOfDays(const QDate& from, const QDate& to) {
    // The two columns are written differently: 开始 is a full time and needs the first and last
    // second of the days, 日期 is a bare day key. A shift opened one evening and handed over the
    // next morning is found under either day. While a shift is open its 日期 is NULL, and only its
    // start can match.
    return shiftsWhere(QStringLiteral("(开始 BETWEEN ? AND ?) OR 日期 BETWEEN ? AND ?"),
                       {from.toString(QStringLiteral("yyyy-MM-dd 00:00:00")),
                        to.toString(QStringLiteral("yyyy-MM-dd 23:59:59")), from.toString(QStringLiteral("yyyyMMdd")),
                        to.toString(QStringLiteral("yyyyMMdd"))});
}

// Writes a movement as being printed and gives its number, which finishCashMovement needs
// afterwards.
std::optional<int> Store::beginCashMovement(const CashMovement& movement) {
    std::optional<int> number;
    operation(QStringLiteral("记录存取款"), Rerun::WritesNotBegun, [&] {
        number.reset();
        const QSqlDatabase db = this->db();
        sql::Transaction transaction(db, QStringLiteral("记录存取款"));
        // Held while the next 号 is worked out, so that two tills cannot take the same one, and
        // while the shift is tested, so that a handover, which takes the same lock, cannot begin
        // in between.
        lockShifts(db, QStringLiteral("记录存取款"));
        // Selecting from the shift's own row makes its being open a condition of the INSERT: no
        // such row, nothing inserted. The first two columns come from the SELECT and 备注 is NULL,
        // so eight values fill the columns between them and the last two belong to the WHERE. The
        // time is written from movement.time; movement.timeText is not used.
        QSqlQuery insert = boundQuery(
            db,
            QStringLiteral("INSERT INTO 存取款 (") + movementColumns +
                QStringLiteral(") SELECT (SELECT coalesce(max(号), 0) + 1 FROM 存取款), 班次号, ?, ?, ?, ?, ?, ?, ?, "
                               "?, NULL FROM 班次 WHERE 班次号 = ? AND 状态 = ? RETURNING 号"),
            {movement.time.toString(timeFormat), movement.dayKey, movement.operatorName,
             cashMovementKindText(movement.kind), moneyRounded(movement.amount), textOrNull(movement.reason),
             stateText(SaleState::BeingPrinted), textOrNull(movement.jobReference), movement.shiftNumber,
             shiftStateText(ShiftState::Open)});
        run(insert, QStringLiteral("记录存取款"));
        // None when the shift is no longer open.
        if (insert.next())
            number = insert.value(0).toInt();
        insert.finish();
        transaction.commit();
    });
    return number;
}

// The common end of settling and dropping. Only a movement still being printed can be finished; a
// second attempt throws, so a settled movement cannot be dropped later through here.
void Store::finishCashMovement(int number, SaleState state, const QString& jobReference, const QString& remark) {
    operation(QStringLiteral("记录存取款"), Rerun::WritesNotBegun, [&] {
        const QSqlDatabase db = this->db();
        sql::Transaction transaction(db, QStringLiteral("记录存取款"));
        QSqlQuery mark = sql::prepared(
            db, QStringLiteral("UPDATE 存取款 SET 状态 = ?, 打印作业 = ?, 备注 = ? WHERE 号 = ? AND 状态 = ?"));
        if (!sql::markBeingPrinted(mark, number, state, jobReference, remark, QStringLiteral("修改存取款状态")))
            movementNotBeingPrinted(number);
        // Dropped movements get a chain entry as settled ones do, unlike a dropped handover,
        // because a drop is final for a movement. The entry is read back from the row and so has
        // to follow the change.
        chainRecord(movementChainEntry(number));
        transaction.commit();
    });
}

void Store::settleCashMovement(int number, const QString& jobReference, const QString& remark) {
    finishCashMovement(number, SaleState::Settled, jobReference, remark);
}

// A dropped movement is given no job reference, since its slip never reached the printer.
void Store::dropCashMovement(int number, const QString& remark) {
    finishCashMovement(number, SaleState::Dropped, QString(), remark);
}

QList<CashMovement> Store::cashMovementsBeingPrinted(const QString& operatorName) {
    return movementsWhere(QStringLiteral("操作员 = ? AND 状态 = ?"),
                          {operatorName, stateText(SaleState::BeingPrinted)});
}

// Finds the movement in whatever state it is, dropped ones included.
std::optional<CashMovement> Store::cashMovement(int number) {
    const QList<CashMovement> found = movementsWhere(QStringLiteral("号 = ?"), {number});
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

// Both keys are yyyymmdd and both days are included; at this fixed width the order of the texts is
// the order of the days.
QList<CashMovement> Store::cashMovementsOfDays(const QString& fromDayKey, const QString& toDayKey) {
    return movementsWhere(QStringLiteral("日期 BETWEEN ? AND ?"), {fromDayKey, toDayKey});
}

// Takes movements in every state, whereas shiftRecords takes the settled ones alone; sums belong
// on the latter.
QList<CashMovement> Store::cashMovementsOfShift(int shiftNumber) {
    return movementsWhere(QStringLiteral("班次号 = ?"), {shiftNumber});
}

// Builds the entry from the stored row and not from what a caller holds in memory, so that the
// chain covers what the journal really contains. A missing row throws, which keeps the caller from
// committing without its entry.
ChainEntry Store::shiftChainEntry(int number) {
    const QList<Shift> found = shiftsWhere(QStringLiteral("班次号 = ?"), {number});
    if (found.isEmpty())
        throw Failure(QStringLiteral("数据库错误: 没有班次 ") + QString::number(number));
    return chain::entryOf(found.first());
}

// Does for a cash movement what shiftChainEntry does for a shift, throwing likewise when the row
// is missing.
ChainEntry Store::movementChainEntry(int number) {
    const QList<CashMovement> found = movementsWhere(QStringLiteral("号 = ?"), {number});
    if (found.isEmpty())
        throw Failure(QStringLiteral("数据库错误: 没有存取款 ") + QString::number(number));
    return chain::entryOf(found.first());
}

// The highest number in any state, open shifts included; lastHandedOverShiftNumber looks at the
// finished ones alone.
std::optional<int> Store::lastShiftNumber() {
    const QList<Shift> found = shiftsWhere(QStringLiteral("班次号 = (SELECT max(班次号) FROM 班次)"), {});
    return found.isEmpty() ? std::nullopt : std::optional(found.first().number);
}

// The number itself is excluded, so that the result of an earlier lastShiftNumber can be passed
// on; 0 gives all shifts, as numbering starts at 1.
QList<Shift> Store::shiftsAfter(int number) {
    return shiftsWhere(QStringLiteral("班次号 > ?"), {number});
}

// Covers all operators, with shifts that are open and shifts being printed.
QList<Shift> Store::shiftsNotHandedOver() {
    return shiftsWhere(QStringLiteral("状态 <> ?"), {shiftStateText(ShiftState::HandedOver)});
}

// Gives nothing for an empty table, where max is NULL and matches no row.
std::optional<int> Store::lastCashMovementNumber() {
    const QList<CashMovement> found = movementsWhere(QStringLiteral("号 = (SELECT max(号) FROM 存取款)"), {});
    return found.isEmpty() ? std::nullopt : std::optional(found.first().number);
}

QList<CashMovement> Store::cashMovementsAfter(int number) {
    return movementsWhere(QStringLiteral("号 > ?"), {number});
}

// Covers all operators, where cashMovementsBeingPrinted asks for one.
QList<CashMovement> Store::cashMovementsStillPrinted() {
    return movementsWhere(QStringLiteral("状态 = ?"), {stateText(SaleState::BeingPrinted)});
}

namespace {

// One list serves both the UPDATE and the INSERT of the carry-over. The shift's number stands last
// because the UPDATE needs it in its WHERE, and the INSERT names 班次号 last to match.
QVariantList shiftValues(const Shift& shift) {
    const bool closing = shift.state != ShiftState::Open;
    // An open shift gets NULL for the figures of a handover, as openShift and dropHandover leave
    // them, and not the zeros its fields hold.
    const auto ifClosing = [closing](const QVariant& value) { return closing ? value : QVariant(); };
    return {shift.operatorName,           shift.startText,
            textOrNull(shift.endText),    textOrNull(shift.dayKey),
            shift.openingFloat,           ifClosing(shift.expectedCash),
            ifClosing(shift.countedCash), ifClosing(shift.difference),
            shiftStateText(shift.state),  shift.salesBefore,
            shift.returnsBefore,          ifClosing(shift.lastSale),
            ifClosing(shift.lastReturn),  textOrNull(shift.jobReference),
            textOrNull(shift.remark),     shift.number};
}

// Tells a missing row, which gives nothing, from a row with a state; the carry-over chooses
// between INSERT and UPDATE by it.
std::optional<QString> stateIn(const QSqlDatabase& db, const QString& table, const QString& column, int number) {
    QSqlQuery query = boundQuery(db, QStringLiteral("SELECT 状态 FROM %1 WHERE %2 = ?").arg(table, column), {number});
    run(query, QStringLiteral("读取") + table);
    return query.next() ? std::optional(query.value(0).toString()) : std::nullopt;
}

} // namespace

// Inside the carry-over's transaction. A shift the copy holds handed over is final there; one it
// holds open or being handed over takes the replaced file's row whole.
void Store::carryOverShiftsInTransaction(const QList<Shift>& shifts, const QList<CashMovement>& movements) {
    if (shifts.isEmpty() && movements.isEmpty())
        return;
    const QSqlDatabase db = this->db();
    for (const Shift& shift : shifts) {
        const std::optional<QString> state =
            stateIn(db, QStringLiteral("班次"), QStringLiteral("班次号"), shift.number);
        // A missing row never equals the text, so a shift that is new here goes on to the INSERT.
        if (state == shiftStateText(ShiftState::HandedOver))
            continue;
        // Both statements take the same 16 values in the same order; a column added to one has to
        // be added to the other and to shiftValues.
        QSqlQuery write = boundQuery(
            db,
            state
                ? QStringLiteral("UPDATE 班次 SET 操作员 = ?, 开始 = ?, 结束 = ?, 日期 = ?, 备用金 = ?, 应有现金 = ?, "
                                 "实点现金 = ?, 差额 = ?, 状态 = ?, 此前单号 = ?, 此前退货号 = ?, 末单号 = ?, "
                                 "末退货号 = ?, 打印作业 = ?, 备注 = ? WHERE 班次号 = ?")
                : QStringLiteral("INSERT INTO 班次 (操作员, 开始, 结束, 日期, 备用金, 应有现金, 实点现金, 差额, 状态, "
                                 "此前单号, 此前退货号, 末单号, 末退货号, 打印作业, 备注, 班次号) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            shiftValues(shift));
        run(write, QStringLiteral("补入班次"));
        // As in settleHandover, a shift enters the chain only once it is handed over. Those
        // already final here were skipped above and get no second entry.
        if (shift.state == ShiftState::HandedOver)
            chainRecord(shiftChainEntry(shift.number));
    }
    // Prepared once and used again for each movement whose row is already there.
    QSqlQuery mark = sql::prepared(
        db, QStringLiteral("UPDATE 存取款 SET 状态 = ?, 打印作业 = ?, 备注 = ? WHERE 号 = ? AND 状态 = ?"));
    for (const CashMovement& movement : movements) {
        if (const std::optional<QString> state =
                stateIn(db, QStringLiteral("存取款"), QStringLiteral("号"), movement.number)) {
            // Only a movement still being printed here has an outcome to take.
            if (*state != stateText(SaleState::BeingPrinted) || movement.state == SaleState::BeingPrinted ||
                !sql::markBeingPrinted(mark, movement.number, movement.state, movement.jobReference, movement.remark,
                                       QStringLiteral("修改存取款状态")))
                continue;
        } else {
            // A movement unknown here keeps its own number, time text and state. The number is not
            // assigned anew, so that later look-ups by 号 still find it.
            QSqlQuery insert = boundQuery(db,
                                          QStringLiteral("INSERT INTO 存取款 (") + movementColumns +
                                              QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                          {movement.number, movement.shiftNumber, movement.timeText, movement.dayKey,
                                           movement.operatorName, cashMovementKindText(movement.kind), movement.amount,
                                           textOrNull(movement.reason), stateText(movement.state),
                                           textOrNull(movement.jobReference), textOrNull(movement.remark)});
            run(insert, QStringLiteral("补入存取款"));
        }
        // Reached after an INSERT or a successful change of state, the unchanged movements having
        // been skipped. One that is still being printed gets its entry later, when
        // finishCashMovement ends it.
        if (movement.state != SaleState::BeingPrinted)
            chainRecord(movementChainEntry(movement.number));
    }
}
