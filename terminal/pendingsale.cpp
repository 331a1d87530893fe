/*
 * Turns an operator's pending lines, as the store holds them, into display rows and into the
 * record a receipt is made from. Both go through the same row conversion, so list and receipt
 * agree on names and prices. The record reads lines and discount from the store, so it must be
 * built before these are cleared.
 */
#include "terminal/pendingsale.h"

#include "core/datekeys.h"
#include "platform/clock.h"
#include "settings/configkeys.h"

QString deletedArticleName() {
    return QStringLiteral("(商品已删除)");
}

PendingRow pendingRow(const PendingLine& line) {
    if (!line.article) {
        // The weighing is copied so that only its amount becomes zero, in step with the zero
        // price.
        std::optional<Weighing> nothing = line.weighing;
        if (nothing)
            nothing->amount = 0;
        return {line.number, line.quantity, deletedArticleName(), 0, nothing};
    }
    return {line.number, line.quantity, line.article->name, line.article->price, line.weighing};
}

// Rounding off holds only if some cash is tendered: paid wholly by card, the sale gets
// RoundOff::None.
RoundOff roundOffPaid(RoundOff roundOff, const Tender& tender) {
    return tender.amountOf(QString::fromUtf16(cashTenderName)) > 0 ? roundOff : RoundOff::None;
}

SaleRecord receiptSale(Store& conn, const Clock& clock, const QString& folder, const QString& operatorName,
                       const Payment& payment) {
    SaleRecord sale;
    sale.shopName = readConfig(ConfigKey::ShopName, folder);
    // One clock reading serves both time and day key, so they cannot differ across midnight.
    const QDateTime now = clock.now();
    sale.time = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    sale.dayKey = dayKey(now.date());
    sale.operatorName = operatorName;
    for (const PendingLine& line : conn.pendingLines(operatorName)) {
        const PendingRow row = pendingRow(line);
        sale.lines.append({row.number, row.name, row.quantity, row.price, row.weighing});
        sale.goodsTotal += row.subtotal();
    }
    const Tender& tender = payment.tender;
    for (const TenderAmount& given : tender.amounts) {
        // A negative amount counts as 0, and a named tender of 0 is left out.
        const double amount = std::max(given.amount, 0.0);
        if (given.name == QStringView(cashTenderName))
            sale.cash = amount;
        else if (given.name == QStringView(chequeTenderName))
            sale.cheque = amount;
        else if (given.name == QStringView(cardTenderName))
            sale.card = amount;
        else if (amount > 0)
            sale.namedTenders.append({given.name, amount});
    }
    if (payment.withDiscountAndTenders) {
        const AmountDue amount =
            amountDue(sale.goodsTotal, conn.pendingDiscount(operatorName), roundOffPaid(payment.roundOff, tender));
        sale.discount = amount.discount;
        sale.roundOff = amount.roundOff;
        sale.tendersKept = true;
    }
    // Tenders of 50 against 47.50 due give 2.50.
    sale.change = tender.total() - sale.amountDue();
    sale.note = readConfig(ConfigKey::FooterNote, folder);
    return sale;
}
