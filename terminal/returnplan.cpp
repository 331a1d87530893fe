/*
 * Prices the goods a cashier takes back and works out how the refund returns to the tenders the
 * sale was paid with. plannedReturn goes through the quantities, prices each through
 * returnedAmount, caps the sum and hands it with paidTenders to splitRefund. It changes neither
 * the sale nor the quantities, so it can be called again for each preview.
 */
#include "terminal/returnplan.h"

#include "core/money.h"

#include <algorithm>

QList<PaidTender> paidTenders(const SaleReturns& sale) {
    // The order is fixed: plannedReturn reads the split back by position.
    QList<PaidTender> tenders{{QString::fromUtf16(cashTenderName), sale.sale.cash, sale.soFar.cash, true},
                              {QString::fromUtf16(chequeTenderName), sale.sale.cheque, sale.soFar.cheque, false},
                              {QString::fromUtf16(cardTenderName), sale.sale.card, sale.soFar.card, false}};
    if (!sale.soFar.namedKept)
        return tenders;
    for (const TenderAmount& tender : sale.sale.namedTenders)
        tenders.append({tender.name, tender.amount, sale.soFar.refundedTo(tender.name), false});
    return tenders;
}

double returnedAmount(const SaleLine& line, double quantity) {
    // The whole line gives back its subtotal, which need not equal quantity times price.
    return quantity == line.quantity ? line.subtotal() : quantity * line.price;
}

ReturnRecord plannedReturn(const SaleReturns& sale, const QList<double>& quantities) {
    ReturnRecord record;
    record.saleNumber = sale.sale.number;
    double refund = 0;
    for (qsizetype i = 0; i < sale.sale.lines.size() && i < quantities.size(); ++i) {
        const double quantity = quantities.at(i);
        if (quantity <= 0)
            continue;
        const SaleLine& line = sale.sale.lines.at(i);
        const double amount = returnedAmount(line, quantity);
        record.lines.append(
            {int(i + 1), line.goodsNumber, line.name, quantity, line.price, roundedToCent(amount), line.weighing});
        refund += amount;
    }
    // A sale given a discount or 抹零 was due less than its lines: its refunds never come to more.
    const double refundedBefore = sale.soFar.refunded();
    // With 95.00 due and 60.00 refunded before, goods of 50.00 give back 35.00; the 0 keeps an
    // exhausted sale from a negative refund.
    record.total =
        std::min(roundedToCent(refund), std::max(0.0, roundedToCent(sale.sale.amountDue() - refundedBefore)));
    const QList<double> split = splitRefund(record.total, paidTenders(sale));
    record.cash = split.at(0);
    record.cheque = split.at(1);
    record.card = split.at(2);
    // Positions from 3 on are the named tenders, so split 4 belongs to namedTenders 1.
    for (qsizetype i = 3; i < split.size(); ++i)
        record.namedRefunds.append({sale.sale.namedTenders.at(i - 3).name, split.at(i)});
    return record;
}
