#pragma once

#include "store/store.h"

#include <QString>

// What the list and the receipt show of one pending line. A line whose article has been
// deleted while it was pending keeps its number and quantity, shows the name
// deletedArticleName() and the price 0, and so counts 0 in the totals.
struct PendingRow {
    double number = 0;
    double quantity = 0;
    QString name;
    double price = 0;
    double subtotal() const { return quantity * price; }
};

QString deletedArticleName();
PendingRow pendingRow(const PendingLine& line);
