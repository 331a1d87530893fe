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
    return all;
}
