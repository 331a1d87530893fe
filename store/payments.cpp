// The tenders of the journal's sales and the discounts of the pending and the held sales.
#include "store/paymentsschema.h"

#include "store/sqlsupport.h"
#include "store/store.h"

#include "core/money.h"

#include <QSqlQuery>
#include <QVariant>

namespace sql {

// Reads the two nullable columns back into a discount, the inverse of discountValues. The
// percentage is looked at first, so a row with both columns filled counts as a percentage; with
// both NULL there is no discount. A stored 0 is not NULL and still gives a discount.
std::optional<Discount> discountFrom(const QVariant& percentOff, const QVariant& amountOff) {
    if (!percentOff.isNull())
        return Discount{Discount::Kind::PercentOff, numberIn(percentOff, QStringLiteral("折扣"))};
    if (!amountOff.isNull())
        return Discount{Discount::Kind::AmountOff, numberIn(amountOff, QStringLiteral("金额"))};
    return std::nullopt;
}

// The values come in the column order 折扣, 金额, with one of them NULL, since discountFrom tells the
// kind by which column is filled. A PercentOff of 10 gives (10, NULL), an AmountOff of 10 gives
// (NULL, 10).
QVariantList discountValues(const Discount& discount) {
    const bool percent = discount.kind == Discount::Kind::PercentOff;
    return {percent ? QVariant(discount.value) : QVariant(), percent ? QVariant() : QVariant(discount.value)};
}

// The set is built at the first call and the same object is returned afterwards, so the reference
// stays valid. The two columns named at the end must match the ALTER statements; their default of
// 0 lets a NOT NULL column be added to a 销售单 that already has rows.
const TableSet& paymentsTables() {
    static const TableSet tables{
        QStringLiteral("付款表"),
        {{QStringLiteral("销售付款"), QStringLiteral("单号, 行号, 方式, 金额")},
         {QStringLiteral("临时优惠"), QStringLiteral("操作员, 折扣, 金额")},
         {QStringLiteral("挂单优惠"), QStringLiteral("挂单号, 折扣, 金额")}},
        {
            QStringLiteral("CREATE TABLE 销售付款 (单号 INTEGER NOT NULL, 行号 INTEGER NOT NULL, 方式 TEXT NOT NULL, "
                           "金额 %2 NOT NULL, PRIMARY KEY (单号, 行号))"),
            QStringLiteral("CREATE TABLE 临时优惠 (操作员 TEXT NOT NULL PRIMARY KEY, 折扣 %2, 金额 %2)"),
            QStringLiteral("CREATE TABLE 挂单优惠 (挂单号 INTEGER NOT NULL PRIMARY KEY, 折扣 %2, 金额 %2)"),
            // A sale from before them had neither.
            QStringLiteral("ALTER TABLE 销售单 ADD COLUMN 优惠 %2 NOT NULL DEFAULT 0"),
            QStringLiteral("ALTER TABLE 销售单 ADD COLUMN 抹零 %2 NOT NULL DEFAULT 0"),
        },
        {{QStringLiteral("销售单"), QStringLiteral("优惠, 抹零")}},
    };
    return tables;
}

namespace {

// One statement for all of them: on a server each is a round trip made while the numbering is
// locked.
void insertTenderRows(const QSqlDatabase& db, const QString& table, int number, const QList<TenderAmount>& tenders,
                      const QString& what) {
    // Without a row the text would end after VALUES, which is not valid SQL.
    if (tenders.isEmpty())
        return;
    // The table argument carries its column list too and is joined into the text as it stands; the
    // tenders' values are bound. Two tenders give "(?, ?, ?, ?), (?, ?, ?, ?)".
    QSqlQuery insert =
        prepared(db, QStringLiteral("INSERT INTO ") + table + QStringLiteral(" VALUES ") +
                         QStringList(tenders.size(), QStringLiteral("(?, ?, ?, ?)")).join(QStringLiteral(", ")));
    // Runs on across the rows and is not reset: the second tender binds places 4 to 7.
    int position = 0;
    for (qsizetype i = 0; i < tenders.size(); ++i) {
        insert.bindValue(position++, number);
        // Rows are numbered from 1 in list order, which the ORDER BY 行号 of the reading queries
        // restores. Number and row form the primary key, so a second insert for the same sale or
        // return fails.
        insert.bindValue(position++, int(i + 1));
        insert.bindValue(position++, tenders.at(i).name);
        // Each amount is rounded by itself, so the stored rows add up to the sum of the rounded
        // amounts.
        insert.bindValue(position++, roundedToCent(tenders.at(i).amount));
    }
    run(insert, what);
}

} // namespace

void recordTenders(const QSqlDatabase& db, int saleNumber, const SaleRecord& sale) {
    insertTenderRows(db, QStringLiteral("销售付款 (单号, 行号, 方式, 金额)"), saleNumber, sale.tenders(),
                     QStringLiteral("记录付款方式"));
}

const TableSet& returnTendersTables() {
    static const TableSet tables{
        QStringLiteral("退货付款表"),
        {{QStringLiteral("退货付款"), QStringLiteral("退货号, 行号, 方式, 金额")}},
        {
            QStringLiteral("CREATE TABLE 退货付款 (退货号 INTEGER NOT NULL, 行号 INTEGER NOT NULL, 方式 TEXT NOT NULL, "
                           "金额 %2 NOT NULL, PRIMARY KEY (退货号, 行号))"),
        },
    };
    return tables;
}

void recordRefunds(const QSqlDatabase& db, int returnNumber, const ReturnRecord& record) {
    recordRefundRows(db, returnNumber, record.refunds());
}

// Takes the rows without a ReturnRecord; recordRefunds comes through here as well, so both store
// refunds alike.
void recordRefundRows(const QSqlDatabase& db, int returnNumber, const QList<TenderAmount>& rows) {
    insertTenderRows(db, QStringLiteral("退货付款 (退货号, 行号, 方式, 金额)"), returnNumber, rows,
                     QStringLiteral("记录退款方式"));
}

// The condition goes unchanged into the inner WHERE, so it is written against the columns of 退货单,
// and the placeholders it holds are the statement's only ones. The order keeps the rows of one
// return together.
QString refundsSql(const QString& condition) {
    return QStringLiteral("SELECT 退货号, 方式, 金额 FROM 退货付款 WHERE 退货号 IN (SELECT 退货号 FROM 退货单 WHERE ") +
           condition + QStringLiteral(") ORDER BY 退货号, 行号");
}

// Copies the operator's pending discount under the held number. With no pending discount the
// SELECT yields no row and nothing is inserted. The row in 临时优惠 stays as it was.
void holdDiscount(const QSqlDatabase& db, const QString& operatorName, int heldNumber) {
    QSqlQuery held = prepared(db, QStringLiteral("INSERT INTO 挂单优惠 (挂单号, 折扣, 金额) "
                                                 "SELECT ?, 折扣, 金额 FROM 临时优惠 WHERE 操作员 = ?"));
    held.bindValue(0, heldNumber);
    held.bindValue(1, operatorName);
    run(held, QStringLiteral("挂单"));
}

// Moves a held discount back to the operator in three statements. It opens no transaction of its
// own, so they take effect as one only inside a transaction of the caller.
void recallDiscount(const QSqlDatabase& db, int heldNumber, const QString& operatorName) {
    // The sale taken back is the pending sale now, with its own discount or none.
    QSqlQuery before = prepared(db, QStringLiteral("DELETE FROM 临时优惠 WHERE 操作员 = ?"));
    before.bindValue(0, operatorName);
    run(before, QStringLiteral("取单"));
    // The delete has to come first: 操作员 is the primary key of 临时优惠, so a row left there would make
    // this insert fail, or survive when the held sale has no discount.
    QSqlQuery pending = prepared(db, QStringLiteral("INSERT INTO 临时优惠 (操作员, 折扣, 金额) "
                                                    "SELECT ?, 折扣, 金额 FROM 挂单优惠 WHERE 挂单号 = ?"));
    pending.bindValue(0, operatorName);
    pending.bindValue(1, heldNumber);
    run(pending, QStringLiteral("取单"));
    // Only after the copy, which reads this row.
    QSqlQuery done = prepared(db, QStringLiteral("DELETE FROM 挂单优惠 WHERE 挂单号 = ?"));
    done.bindValue(0, heldNumber);
    run(done, QStringLiteral("取单"));
}

// The counterpart of refundsSql for sales: here the condition is written against the columns of
// 销售单.
QString tendersSql(const QString& condition) {
    return QStringLiteral("SELECT 单号, 方式, 金额 FROM 销售付款 WHERE 单号 IN (SELECT 单号 FROM 销售单 WHERE ") +
           condition + QStringLiteral(") ORDER BY 单号, 行号");
}

} // namespace sql
