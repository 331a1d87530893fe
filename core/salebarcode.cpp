/*
 * Writes and reads receipt barcodes; sale and return differ only in their letters, so both readers
 * share numberAfter, which accepts nothing but the prefix and a positive number.
 */
#include "core/salebarcode.h"

namespace {

const auto prefix = QStringLiteral("XS");
const auto returnPrefix = QStringLiteral("TH");

std::optional<int> numberAfter(const QString& prefix, const QString& text) {
    const QString code = text.trimmed();
    if (!code.startsWith(prefix, Qt::CaseInsensitive) || code.size() == prefix.size())
        return std::nullopt;
    // toInt alone would also take a sign, as in "XS+5".
    for (QChar c : code.sliced(prefix.size())) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const int number = code.sliced(prefix.size()).toInt(&ok);
    // ok is false for digits beyond the range of int; "XS0" fails on the second test.
    if (!ok || number <= 0)
        return std::nullopt;
    return number;
}

} // namespace

QString saleBarcodeText(int saleNumber) {
    return prefix + QString::number(saleNumber);
}

std::optional<int> saleNumberFromBarcode(const QString& text) {
    return numberAfter(prefix, text);
}

QString returnBarcodeText(int returnNumber) {
    return returnPrefix + QString::number(returnNumber);
}

std::optional<int> returnNumberFromBarcode(const QString& text) {
    return numberAfter(returnPrefix, text);
}
