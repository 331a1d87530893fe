#pragma once

#include "store/sale.h"
#include "store/store.h"

#include <QString>

class Clock;

// What the list and the receipt show of one pending line. A line whose article has been
// deleted while it was pending keeps its number and quantity, shows the name
// deletedArticleName() and the price 0, and so counts 0 in the totals. A scale label's line
// comes to the amount of its label.
struct PendingRow {
    double number = 0;
    double quantity = 0;
    QString name;
    double price = 0;
    std::optional<Weighing> weighing{};
    double subtotal() const { return weighing ? weighing->amount : quantity * price; }
};

QString deletedArticleName();
PendingRow pendingRow(const PendingLine& line);

// What a settlement takes besides the pending lines: the tenders, the shop's 抹零, and whether
// the sale is one of the shop extensions' with its discount and its tenders kept one by one.
struct Payment {
    Tender tender;
    RoundOff roundOff = RoundOff::None;
    bool withDiscountAndTenders = false;
};

// 抹零 is the cash's: a sale paid without cash pays its exact amount.
RoundOff roundOffPaid(RoundOff roundOff, const Tender& tender);

// The sale a receipt of the operator's pending sale shows, read before anything is printed:
// the lines with their articles' present names and prices, the goods total summed
// unrounded, with the extensions the pending discount and the round-off taken off it, the
// tenders above zero, change = tendered total - amount due, the shop name and footer note of
// Config.ini in the program folder, the clock's time. Not yet numbered.
SaleRecord receiptSale(Store& conn, const Clock& clock, const QString& folder, const QString& operatorName,
                       const Payment& payment);
