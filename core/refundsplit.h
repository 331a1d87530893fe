#pragma once

#include <QList>
#include <QString>

// One tender of a sale as a return pays back to it: what it paid of the sale and what earlier
// returns of the sale have given back to it already.
struct PaidTender {
    QString name;
    double paid = 0;
    double refunded = 0;
    // Cash takes what the other tenders cannot: the customer is paid from the drawer.
    bool cash = false;
};

// A refund split back by the sale's tenders, in the order given: every tender but cash up to
// what it paid less what it has been given back, the next one then, and cash the rest (so a
// cash sale refunds cash). One amount per tender, in cents; the amounts add up to the refund
// rounded to the cent.
QList<double> splitRefund(double refund, const QList<PaidTender>& tenders);
