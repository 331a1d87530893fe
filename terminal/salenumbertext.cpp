/*
 * Reads a trimmed text of one to nine digits, few enough for an int, as a sale number above zero.
 */
#include "terminal/salenumbertext.h"

#include <QRegularExpression>

std::optional<SaleNumberText> readSaleNumberText(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    const QString trimmed = text.trimmed();
    if (!digits.match(trimmed).hasMatch() || trimmed.toInt() <= 0)
        return std::nullopt;
    return SaleNumberText{trimmed.toInt(), false};
}
