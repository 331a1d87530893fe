#pragma once

#include "store/sale.h"

#include <QDateTime>
#include <QList>
#include <QString>

// One line of a return: what came back of one line of the sale, at the unit price the sale's
// receipt printed.
struct ReturnLine {
    // The sale's line it came back from: its 行号 in 销售明细, counted from 1.
    int saleLine = 0;
    double goodsNumber = 0;
    QString name;
    double quantity = 0;
    double price = 0;
    // What the line refunds: quantity times price, or all that a line of a scale label came to.
    double amount = 0;
    // What the scale label of the sale's line gave it; such a line comes back whole.
    std::optional<Weighing> weighing{};
    bool operator==(const ReturnLine&) const = default;
};

// One return of the journal 退货单 with its lines of 退货明细, kept under the sale's rule: written
// as being printed before its refund receipt goes out, settled together with the lowered
// takings of its day, or dropped when the receipt never got there. The refund is total, paid
// back as cash, cheque and card, and to the named tenders the sale was paid with.
struct ReturnRecord {
    int number = 0;
    int saleNumber = 0;
    // To the second; read back for the returns of one receipt (returnRecord, returnsBeingPrinted).
    QDateTime time;
    // As the journal stores it, "yyyy-MM-dd hh:mm:ss"; filled by every reader.
    QString timeText;
    QString dayKey;
    QString operatorName;
    double total = 0;
    double cash = 0;
    double cheque = 0;
    double card = 0;
    // What went back to the sale's named tenders, in the order of its tenders.
    QList<TenderAmount> namedRefunds;
    // Read back from the journal: its rows of 退货付款 as they stand, in the order of 行号.
    QList<TenderAmount> refundRows;
    SaleState state = SaleState::BeingPrinted;
    QString jobReference;
    QString remark;
    QList<ReturnLine> lines;

    // Every tender given back above zero: cash, cheque and card, then the named ones.
    QList<TenderAmount> refunds() const;
};

// What the returns of one sale have taken of it so far. A return being printed holds its
// quantities and refunds as a settled one does, until it is settled or dropped, so that two
// tills never give back the same line or the same card payment twice.
struct ReturnsSoFar {
    // Per line of the sale, in its order: taken back by settled returns, and by returns being
    // printed now.
    QList<double> returned;
    QList<double> beingReturned;
    // Given back to each tender by those returns; the named ones in the order of their names.
    double cash = 0;
    double cheque = 0;
    double card = 0;
    QList<TenderAmount> named;
    // The journal keeps what returns give back to each tender (退货付款): without it, a return
    // gives nothing back to the named tenders, their share going back in cash.
    bool namedKept = false;
    bool operator==(const ReturnsSoFar&) const = default;

    // Given back in all; and to the named tender of that name.
    double refunded() const;
    double refundedTo(const QString& name) const;
};

// A sale of the journal as a return sees it.
struct SaleReturns {
    SaleRecord sale;
    ReturnsSoFar soFar;

    // What is left to return of a line: sold, less what settled returns and returns being
    // printed have taken.
    double returnable(qsizetype line) const {
        return sale.lines.at(line).quantity - soFar.returned.at(line) - soFar.beingReturned.at(line);
    }
};
