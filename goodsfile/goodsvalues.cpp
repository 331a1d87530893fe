/*
 * Turns the text of a goods-number or price cell into a double, or into a message saying why the
 * row is refused. Both readers strip what their rule ignores, test the shape of what is left with
 * the small scanners, and call leadingNumber last, so it gets digits with at most one point. The
 * scanners share a cursor: digitsAt moves pos past a run of digits, and a shape matches when pos
 * ends at the end of the text. Messages that quote the cell show it as it was passed in, not the
 * stripped text.
 */
#include "goodsfile/goodsvalues.h"

#include "core/failure.h"
#include "core/numbers.h"

namespace {

QString quoted(const QString& text) {
    return QStringLiteral("“") + text + QStringLiteral("”");
}

// The value stays empty, so a refused cell carries no number.
CellValue problem(const QString& text) {
    return {std::nullopt, text, {}};
}

// The text without the blanks, tabs and line feeds that the leading-number rule skips.
QString withoutSkipped(const QString& cell) {
    QString text = cell;
    text.remove(u' ').remove(u'\t').remove(u'\n');
    return text;
}

// ASCII digits only; QChar::isDigit would also accept the digits of other scripts, such as
// full-width ones.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Digits from pos on; returns how many.
qsizetype digitsAt(const QString& text, qsizetype& pos) {
    const qsizetype start = pos;
    while (pos < text.size() && isDigit(text[pos]))
        ++pos;
    return pos - start;
}

// "123" or "12.5": digits, then a point and digits.
bool isDecimal(const QString& text) {
    qsizetype pos = 0;
    if (digitsAt(text, pos) == 0)
        return false;
    // The comma operator steps over the point before counting, so "12." is refused here, while
    // isPlainPrice takes it.
    if (pos < text.size() && text[pos] == u'.' && (++pos, digitsAt(text, pos) == 0))
        return false;
    return pos == text.size();
}

// "6.90123E+12", as a spreadsheet writes a long number it does not keep as text.
bool isScientific(const QString& text) {
    qsizetype pos = 0;
    qsizetype digits = digitsAt(text, pos);
    if (pos < text.size() && text[pos] == u'.')
        digits += (++pos, digitsAt(text, pos));
    if (digits == 0 || pos >= text.size() || (text[pos] != u'e' && text[pos] != u'E'))
        return false;
    ++pos;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-'))
        ++pos;
    return digitsAt(text, pos) > 0 && pos == text.size();
}

// "12", "12.", "12.50", ".5" as the price box takes them.
bool isPlainPrice(const QString& text) {
    qsizetype pos = 0;
    const qsizetype whole = digitsAt(text, pos);
    if (pos < text.size() && text[pos] == u'.') {
        ++pos;
        // A point needs a digit on at least one side: "12." and ".5" pass, a lone point does not.
        if (digitsAt(text, pos) == 0 && whole == 0)
            return false;
    } else if (whole == 0) {
        return false;
    }
    return pos == text.size();
}

// "1,234" or "12,345,678.50": groups of three digits after the first one to three.
bool isGroupedPrice(const QString& text) {
    qsizetype pos = 0;
    const qsizetype lead = digitsAt(text, pos);
    if (lead < 1 || lead > 3 || pos >= text.size() || text[pos] != u',')
        return false;
    while (pos < text.size() && text[pos] == u',') {
        ++pos;
        if (digitsAt(text, pos) != 3)
            return false;
    }
    if (pos < text.size() && text[pos] == u'.') {
        ++pos;
        digitsAt(text, pos);
    }
    return pos == text.size();
}

// Leading zeros do not count, and trailing zeros count only before the point: 0012 gives 2 and 100
// gives 3. For 12.50 the point is at index 2, the joined digits 1250 lose one zero, and the result
// is 3.
int significantDigits(const QString& digits) {
    QString all = digits;
    const qsizetype point = all.indexOf(u'.');
    if (point >= 0) {
        all.remove(point, 1);
        // With the point removed, its old index is the length of the whole part, so 100.0 is cut
        // back to 100 and no further.
        while (all.endsWith(u'0') && all.size() > point)
            all.chop(1);
    }
    qsizetype first = 0;
    while (first < all.size() && all[first] == u'0')
        ++first;
    return int(all.size() - first);
}

} // namespace

CellValue readGoodsNumber(const QString& cell) {
    const QString text = withoutSkipped(cell);
    if (text.isEmpty())
        return problem(QStringLiteral("商品编号为空"));
    // Asked before isDecimal, which would refuse this form too, so that the user gets the advice
    // about the column format.
    if (isScientific(text))
        return problem(quoted(cell) + QStringLiteral(" 是科学计数法, 位数可能已经丢失 (请在表格程序中把这一列设为"
                                                     "文本后重新保存)"));
    if (!isDecimal(text))
        return problem(quoted(cell) + QStringLiteral(" 不是商品编号 (只能有数字)"));
    const int digits = significantDigits(text);
    // A double returns any 15 significant decimal digits unchanged, but not any 16.
    if (digits > 15)
        return problem(quoted(cell) + QStringLiteral(" 有 %1 位有效数字, 商品编号最多 15 位").arg(digits));
    CellValue value;
    value.value = leadingNumber(text);
    // Digits without a leading zero and without a point are kept exactly as written.
    const bool keptAsWritten = !text.contains(u'.') && (text.size() == 1 || text[0] != u'0');
    if (!keptAsWritten) {
        const QString kept = goodsNumberText(*value.value);
        // The comparison uses the stripped text, so removed blanks alone give no warning.
        if (kept != text)
            value.warning = quoted(cell) + QStringLiteral(" 按 %1 保存").arg(kept);
    }
    return value;
}

CellValue readPrice(const QString& cell) {
    QString text = cell.trimmed();
    if (text.startsWith(u'¥') || text.startsWith(QChar(0xFFE5)))
        text = text.mid(1).trimmed();
    if (text.isEmpty())
        return problem(QStringLiteral("单价为空"));
    // Commas are removed only once the grouping is proven: 1,234 becomes 1234, while 1,23 is
    // refused instead of being read as 123. A blank inside the number fails both shapes.
    if (isGroupedPrice(text))
        text.remove(u',');
    else if (!isPlainPrice(text))
        return problem(quoted(cell) + QStringLiteral(" 不是价格"));
    try {
        return {leadingNumber(text), {}, {}};
    } catch (const Failure&) {
        // Becomes a problem of this one cell, so the caller sees a refused row and not an
        // exception.
        return problem(quoted(cell) + QStringLiteral(" 超出数值范围"));
    }
}
