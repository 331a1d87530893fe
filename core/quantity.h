#pragma once

#include <QString>

#include <optional>

// Quantities the cashier types: whole numbers up to 9999 units.
constexpr int largestQuantity = 9999;

// The text as a quantity from smallest to largestQuantity: digits alone (blanks around them
// allowed); none for anything else ("1.5", "-1", "2e3", an empty text).
std::optional<int> typedQuantity(const QString& text, int smallest);

// What the goods-number box holds with the extensions on: a number alone is one unit of it;
// "N*number" is N units (1 to 9999). quantity is none when a "*" stands there but what
// precedes it is not such a quantity, or a second "*" follows.
struct GoodsEntry {
    std::optional<int> quantity;
    QString number;
};
GoodsEntry goodsEntry(const QString& text);
