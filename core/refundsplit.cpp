/*
 * Works in whole cents from start to end: non-cash tenders are filled in list order, each up to
 * its remaining room, and the first cash tender takes what is left.
 */
#include "core/refundsplit.h"

#include "core/money.h"

#include <algorithm>
#include <cmath>

namespace {

// Whole cents, so that the parts add up exactly to the refund.
qint64 cents(double amount) {
    return std::llround(roundedToCent(amount) * 100);
}

} // namespace

QList<double> splitRefund(double refund, const QList<PaidTender>& tenders) {
    qint64 left = std::max<qint64>(0, cents(refund));
    QList<qint64> parts(tenders.size(), 0);
    for (qsizetype i = 0; i < tenders.size(); ++i) {
        const PaidTender& tender = tenders.at(i);
        if (tender.cash)
            continue;
        // Paid 50.00 with 20.00 given back leaves room for 3000 cents; a tender given back more
        // than it paid gets 0, not a negative part.
        const qint64 room = std::max<qint64>(0, cents(tender.paid) - cents(tender.refunded));
        parts[i] = std::min(left, room);
        left -= parts[i];
    }
    const auto cash = std::find_if(tenders.begin(), tenders.end(), [](const PaidTender& t) { return t.cash; });
    if (cash != tenders.end())
        parts[cash - tenders.begin()] += left;
    QList<double> amounts;
    for (qint64 part : parts)
        amounts.append(double(part) / 100);
    return amounts;
}
