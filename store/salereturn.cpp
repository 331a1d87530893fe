#include "store/salereturn.h"

QList<TenderAmount> ReturnRecord::refunds() const {
    QList<TenderAmount> all;
    const TenderAmount ownTenders[] = {{QString::fromUtf16(cashTenderName), cash},
                                       {QString::fromUtf16(chequeTenderName), cheque},
                                       {QString::fromUtf16(cardTenderName), card}};
    for (const TenderAmount& tender : ownTenders) {
        if (tender.amount > 0)
            all.append(tender);
    }
    for (const TenderAmount& tender : namedRefunds) {
        if (tender.amount > 0)
            all.append(tender);
    }
    return all;
}

double ReturnsSoFar::refunded() const {
    double sum = cash + cheque + card;
    for (const TenderAmount& tender : named)
        sum += tender.amount;
    return sum;
}

double ReturnsSoFar::refundedTo(const QString& name) const {
    for (const TenderAmount& tender : named) {
        if (tender.name == name)
            return tender.amount;
    }
    return 0;
}
