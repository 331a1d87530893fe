/*
 * Lists what a return paid back, and totals what a sale's returns have given back.
 */
#include "store/salereturn.h"

QList<TenderAmount> ReturnRecord::refunds() const {
    return tendersAboveZero(cash, cheque, card, namedRefunds);
}

double ReturnsSoFar::refunded() const {
    double sum = cash + cheque + card;
    for (const TenderAmount& tender : named)
        sum += tender.amount;
    return sum;
}

// Searches the named list alone; the cash, cheque and card fields are not consulted.
double ReturnsSoFar::refundedTo(const QString& name) const {
    for (const TenderAmount& tender : named) {
        if (tender.name == name)
            return tender.amount;
    }
    return 0;
}
