/*
 * Adds up a shift's records and works out the cash its drawer should hold. Amounts are turned into
 * whole cents, summed as integers and divided by 100 at the end, so that the small errors of
 * doubles do not pile up. shiftFigures has to fill the figures before expectedCash is asked.
 */
#include "store/shift.h"

#include <cmath>

namespace {

const auto timeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// Rounds instead of cutting off: 19.99 * 100 can land just below 1999, and truncation would lose a
// cent.
qint64 cents(double amount) {
    return std::llround(amount * 100);
}

// Adds to the entry of the same name or appends a new one, so that names keep the order in which
// they were first met.
void addTo(QList<TenderAmount>& totals, const TenderAmount& tender) {
    for (TenderAmount& total : totals) {
        if (total.name == tender.name) {
            total.amount = double(cents(total.amount) + cents(tender.amount)) / 100;
            return;
        }
    }
    totals.append(tender);
}

} // namespace

QDateTime Shift::start() const {
    return QDateTime::fromString(startText, timeFormat);
}

// While the shift is open the text is empty and the result is an invalid QDateTime.
QDateTime Shift::end() const {
    return QDateTime::fromString(endText, timeFormat);
}

QString cashMovementKindText(CashMovementKind kind) {
    switch (kind) {
    case CashMovementKind::In:
        return QStringLiteral("存入");
    case CashMovementKind::Out:
        return QStringLiteral("取出");
    case CashMovementKind::DrawerOpened:
        break;
    }
    return QStringLiteral("开钱箱");
}

ShiftFigures shiftFigures(const ShiftRecords& records) {
    ShiftFigures figures;
    // Cash has to be the first entry, since expectedCash takes it by position.
    for (const auto* name : {cashTenderName, chequeTenderName, cardTenderName})
        figures.tenders.append({QString::fromUtf16(name), 0});
    qint64 change = 0;
    for (const SaleRecord& sale : records.sales) {
        ++figures.sales;
        for (const TenderAmount& tender : sale.tenders())
            addTo(figures.tenders, tender);
        change += cents(sale.change);
    }
    figures.change = double(change) / 100;
    qint64 refunds = 0;
    qint64 cashRefunds = 0;
    for (const ReturnRecord& record : records.returns) {
        ++figures.returns;
        refunds += cents(record.total);
        cashRefunds += cents(record.cash);
    }
    figures.refunds = double(refunds) / 100;
    figures.cashRefunds = double(cashRefunds) / 100;
    qint64 in = 0;
    qint64 out = 0;
    for (const CashMovement& movement : records.movements) {
        switch (movement.kind) {
        case CashMovementKind::In:
            ++figures.cashIns;
            in += cents(movement.amount);
            break;
        case CashMovementKind::Out:
            ++figures.cashOuts;
            out += cents(movement.amount);
            break;
        case CashMovementKind::DrawerOpened:
            ++figures.drawerOpenings;
            break;
        }
    }
    figures.cashIn = double(in) / 100;
    figures.cashOut = double(out) / 100;
    return figures;
}

double ShiftFigures::expectedCash(double openingFloat) const {
    // Needs the list as shiftFigures leaves it; first() on an empty list is not allowed.
    const qint64 cash = cents(tenders.first().amount);
    // Float 200, cash 500, change 30, cash refunds 20, put in 100 and taken out 300 give 450.
    return double(cents(openingFloat) + cash - cents(change) - cents(cashRefunds) + cents(cashIn) - cents(cashOut)) /
           100;
}
