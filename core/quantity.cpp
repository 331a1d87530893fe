/*
 * Reads quantities, alone or before the star of a goods entry, where goodsEntry leaves the check
 * to typedQuantity with a smallest value of 1.
 */
#include "core/quantity.h"

std::optional<int> typedQuantity(const QString& text, int smallest) {
    const QString digits = text.trimmed();
    // Nine digits at most always fit an int, so toInt cannot overflow before the range is checked.
    if (digits.isEmpty() || digits.size() > 9)
        return std::nullopt;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    const int quantity = digits.toInt();
    if (quantity < smallest || quantity > largestQuantity)
        return std::nullopt;
    return quantity;
}

GoodsEntry goodsEntry(const QString& text) {
    const qsizetype star = text.indexOf(u'*');
    if (star < 0)
        return {1, text};
    const QString number = text.sliced(star + 1);
    if (number.contains(u'*'))
        return {std::nullopt, number};
    // "3*69" gives 3 and "69"; "0*69" gives no quantity but still "69".
    return {typedQuantity(text.first(star), 1), number};
}
