/*
 * Sums and lists what a sale was paid with: the cash, cheque and card amounts kept as fields, and
 * the named tenders kept as a list.
 */
#include "store/sale.h"

#include "core/amountdue.h"

bool isNamedTender(const QString& name) {
    return name != QStringView(cashTenderName) && name != QStringView(chequeTenderName) &&
           name != QStringView(cardTenderName);
}

// Adds the amounts without testing their sign; this agrees with tenders() as long as a tender that
// was not above zero is held as 0.
double SaleRecord::tendered() const {
    double sum = cash + cheque + card;
    for (const TenderAmount& tender : namedTenders)
        sum += tender.amount;
    return sum;
}

QList<TenderAmount> tendersAboveZero(double cash, double cheque, double card, const QList<TenderAmount>& named) {
    QList<TenderAmount> all;
    const TenderAmount ownTenders[] = {{QString::fromUtf16(cashTenderName), cash},
                                       {QString::fromUtf16(chequeTenderName), cheque},
                                       {QString::fromUtf16(cardTenderName), card}};
    for (const TenderAmount& tender : ownTenders) {
        // Cash 20, cheque 0 and card 5 give two entries, cash and then card.
        if (tender.amount > 0)
            all.append(tender);
    }
    for (const TenderAmount& tender : named) {
        if (tender.amount > 0)
            all.append(tender);
    }
    return all;
}

QList<TenderAmount> SaleRecord::tenders() const {
    return tendersAboveZero(cash, cheque, card, namedTenders);
}

double SaleRecord::amountDue() const {
    return AmountDue{goodsTotal, discount, roundOff}.due();
}
