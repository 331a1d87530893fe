#pragma once

#include "core/amountdue.h"
#include "store/addedtables.h"
#include "store/sale.h"
#include "store/salereturn.h"

#include <QList>
#include <QString>
#include <QVariantList>

class QSqlDatabase;

// The tenders and discounts: 销售付款, every tender above zero of a sale kept with the shop
// extensions on (单号, 行号 its place on the receipt, 方式 the tender's name, 金额); 临时优惠, the
// pending sale's discount beside 临时, one per operator; 挂单优惠, that of a held sale; and
// 销售单's 优惠 and 抹零. 折扣 is a percentage off, 金额 an amount off: one of the two is set.
// Nothing outside store/ includes this.
namespace sql {

const TableSet& paymentsTables();

// 退货付款: what a return of the shop extensions gave back to each tender above zero (退货号, 行号
// its place on the refund receipt, 方式, 金额), beside 退货单.
const TableSet& returnTendersTables();

// Inside the caller's transaction: the return's refunds above zero, in their order.
void recordRefunds(const QSqlDatabase& db, int returnNumber, const ReturnRecord& record);
// Rows as another journal holds them, 行号 counted from 1 in their order.
void recordRefundRows(const QSqlDatabase& db, int returnNumber, const QList<TenderAmount>& rows);

// The statement reading the refunds of the returns that meet a condition on 退货单: 退货号, 方式,
// 金额, in number order and then in their order on the refund receipt.
QString refundsSql(const QString& condition);

// A discount as 临时优惠 and 挂单优惠 keep it: 折扣 and 金额, one of them set; none when neither is.
std::optional<Discount> discountFrom(const QVariant& percentOff, const QVariant& amountOff);
QVariantList discountValues(const Discount& discount);

// Inside the caller's transaction: the sale's tenders above zero, in their order.
void recordTenders(const QSqlDatabase& db, int saleNumber, const SaleRecord& sale);

// Inside the caller's transaction: the operator's pending discount put to the held sale, and
// a held sale's discount made the operator's pending one again.
void holdDiscount(const QSqlDatabase& db, const QString& operatorName, int heldNumber);
void recallDiscount(const QSqlDatabase& db, int heldNumber, const QString& operatorName);

// The statement reading the tenders of the sales that meet a condition on 销售单: 单号, 方式,
// 金额, in number order and then in their order on the receipt.
QString tendersSql(const QString& condition);

} // namespace sql
