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

// The sale a receipt of the operator's pending sale shows, read before anything is printed:
// the lines with their articles' present names and prices, the goods total summed
// unrounded, the tenders above zero, change = tendered total - goods total, the shop name and
// footer note of Config.ini in the program folder, the clock's time. Not yet numbered.
SaleRecord receiptSale(Store& conn, const Clock& clock, const QString& folder, const QString& operatorName,
                       const Tender& tender);
