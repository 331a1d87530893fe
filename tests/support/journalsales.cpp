/*
 * Builds a sale record from a test's few values and takes it through the store: begun first, then
 * settled, dropped or, for BeingPrinted, left as begun. The operator is the same for each sale.
 */
#include "support/journalsales.h"

int addJournalSale(Store& store, const JournalSale& given, SaleEnd end) {
    SaleRecord sale;
    sale.time = given.time;
    sale.dayKey = given.time.date().toString(QStringLiteral("yyyyMMdd"));
    sale.operatorName = QStringLiteral("Default");
    sale.shopName = given.shopName;
    sale.note = given.note;
    sale.lines = given.lines;
    for (const SaleLine& line : given.lines)
        sale.goodsTotal += line.subtotal();
    sale.cash = given.cash;
    sale.cheque = given.cheque;
    sale.card = given.card;
    sale.namedTenders = given.namedTenders;
    sale.discount = given.discount;
    sale.roundOff = given.roundOff;
    sale.tendersKept = given.tendersKept;
    // Both amounts are asked of the record itself, so this comes after its lines' total, tenders
    // and deductions are filled in.
    sale.change = sale.tendered() - sale.amountDue();
    sale.jobReference = given.jobReference;
    const int number = store.beginSale(sale);
    if (end == SaleEnd::Settled)
        store.settleSale(number, QStringLiteral("recorded/1"), QString());
    else if (end == SaleEnd::Dropped)
        store.dropSale(number, QStringLiteral("打印失败: 打印机出错"));
    return number;
}
