#pragma once

#include <QString>

#include <optional>

// What the return window's number box holds: a sale number typed as digits, or a receipt's
// barcode scanned, which tells a sale's receipt from a refund receipt by its prefix.
struct SaleNumberText {
    int number = 0;
    bool isReturn = false;
};

// None for a text that is neither.
std::optional<SaleNumberText> readSaleNumberText(const QString& text);
