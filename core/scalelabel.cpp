/*
 * Turns the written description of label formats into checked ScaleLabelFormat values and reads
 * scanned codes with them. parseScaleLabelFormats splits the text, parsedFormat reads one part of
 * it, and checkParts refuses a format whose positions collide or run past the code. readScaleLabel
 * relies on those checks and slices a code without testing the positions again. The ScaleLabel it
 * returns is what goodsNumber, labelKilograms and labelAmount work from.
 */
#include "core/scalelabel.h"

#include "core/failure.h"
#include "core/money.h"
#include "core/numbers.h"

#include <utility>
#include <vector>

namespace {

// The longest run of digits that still fits a qint64.
constexpr int longestValue = 18;
// A goods number keeps 15 significant digits.
constexpr int longestGoodsNumber = 15;

const QString amountWord = QStringLiteral("金额");
const QString weightWord = QStringLiteral("重量");
const QString checkWord = QStringLiteral("校验");

bool allDigits(QStringView text) {
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return !text.isEmpty();
}

int positiveNumber(const QString& text, const QString& what) {
    bool ok = false;
    const int value = text.toInt(&ok);
    // toInt accepts a sign, which the digit check refuses; ok is false when the digits exceed an
    // int.
    if (!allDigits(text) || !ok || value < 1)
        throw Failure(what + QStringLiteral(" ") + text + QStringLiteral(" 不是正整数"));
    return value;
}

QString rangeText(const DigitRange& range) {
    return range.first == range.last ? QString::number(range.first)
                                     : QStringLiteral("%1-%2").arg(range.first).arg(range.last);
}

// "3-7", or "7" for a single digit.
DigitRange parsedRange(const QString& text, const QString& what) {
    const qsizetype dash = text.indexOf(u'-');
    // Without a dash both ends take the same text, so "7" becomes 7-7. With two dashes, as in
    // "3-7-9", the last part is "7-9" and fails the digit check.
    const QString first = dash < 0 ? text : text.left(dash).trimmed();
    const QString last = dash < 0 ? text : text.mid(dash + 1).trimmed();
    // Tested before positiveNumber so that the message shows the whole range as written;
    // positiveNumber then refuses a 0 or a number too large.
    if (!allDigits(first) || !allDigits(last))
        throw Failure(what + QStringLiteral("位置 ") + text + QStringLiteral(" 要写成 起-止, 如 3-7"));
    const DigitRange range{positiveNumber(first, what + QStringLiteral("位置")),
                           positiveNumber(last, what + QStringLiteral("位置"))};
    if (range.last < range.first)
        throw Failure(what + QStringLiteral("位置 ") + text + QStringLiteral(" 的止位在起位之前"));
    return range;
}

// One part of a code that a format reads, for the checks between parts.
struct NamedRange {
    QString name;
    DigitRange range;
};

void checkParts(const ScaleLabelFormat& format) {
    // The prefix and the check digit count as ranges too, so the overlap test below also protects
    // them: with prefix "21" the number cannot start before position 3.
    std::vector<NamedRange> parts{{QStringLiteral("前缀"), {1, int(format.prefix.size())}},
                                  {QStringLiteral("编号"), format.number}};
    if (format.cents)
        parts.push_back({amountWord, *format.cents});
    if (format.grams)
        parts.push_back({weightWord, *format.grams});
    if (format.checkDigit)
        parts.push_back({QStringLiteral("校验位"), {format.length, format.length}});
    for (const NamedRange& part : parts) {
        // Testing the last digit is enough, because parsedRange has made sure that 1 <= first <=
        // last.
        if (part.range.last > format.length)
            throw Failure(
                QStringLiteral("%1位置 %2 超出长度 %3").arg(part.name, rangeText(part.range)).arg(format.length));
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        for (std::size_t j = i + 1; j < parts.size(); ++j) {
            const DigitRange& a = parts[i].range;
            const DigitRange& b = parts[j].range;
            // Two ranges overlap when each starts no later than the other ends: 3-7 and 7-11 share
            // position 7, while 3-7 and 8-12 fail the second test since 8 > 7.
            if (a.first <= b.last && b.first <= a.last)
                throw Failure(QStringLiteral("%1 (第 %2 位) 与%3 (第 %4 位) 重叠")
                                  .arg(parts[i].name, rangeText(a), parts[j].name, rangeText(b)));
        }
    }
    if (format.number.size() > longestGoodsNumber)
        throw Failure(QStringLiteral("编号最多 %1 位").arg(longestGoodsNumber));
    // The limit keeps toLongLong in readScaleLabel from overflowing, which would turn the value
    // into 0.
    for (const auto& [name, range] : {std::pair{amountWord, format.cents}, std::pair{weightWord, format.grams}}) {
        if (range && range->size() > longestValue)
            throw Failure(QStringLiteral("%1最多 %2 位").arg(name).arg(longestValue));
    }
}

ScaleLabelFormat parsedFormat(const QString& text) {
    QStringList items = text.split(u',');
    for (QString& item : items)
        item = item.trimmed();
    // Five items are the prefix, the length, the number's position and one value with its kind.
    // Together with the loop below this guarantees that an accepted format has an amount or a
    // weight: a 校验 in the fourth place is not the last item and is refused.
    if (items.size() < 5)
        throw Failure(QStringLiteral("要写成 前缀,长度,编号位置,数值位置,类型[,校验], 如 21,13,3-7,8-12,金额,校验"));
    ScaleLabelFormat format;
    format.text = text;
    format.prefix = items[0];
    if (!allDigits(format.prefix))
        throw Failure(QStringLiteral("前缀 ") + format.prefix + QStringLiteral(" 要是一位或几位数字"));
    format.length = positiveNumber(items[1], QStringLiteral("长度"));
    format.number = parsedRange(items[2], QStringLiteral("编号"));
    qsizetype i = 3;
    while (i < items.size()) {
        if (items[i] == checkWord) {
            if (i + 1 != items.size())
                throw Failure(QStringLiteral("校验 要写在最后"));
            format.checkDigit = true;
            break;
        }
        const DigitRange range = parsedRange(items[i], QStringLiteral("数值"));
        if (i + 1 >= items.size() || items[i + 1] == checkWord)
            throw Failure(QStringLiteral("数值位置 ") + items[i] + QStringLiteral(" 后面缺少类型 (金额 或 重量)"));
        const QString& kind = items[i + 1];
        // Points at the field the kind belongs to, so that the test for a repeated kind and the
        // assignment serve both.
        std::optional<DigitRange>* value = kind == amountWord   ? &format.cents
                                           : kind == weightWord ? &format.grams
                                                                : nullptr;
        if (!value)
            throw Failure(QStringLiteral("不认识的类型 ") + kind + QStringLiteral(" (可用: 金额, 重量, 校验)"));
        if (value->has_value())
            throw Failure(kind + QStringLiteral(" 给了两次"));
        *value = range;
        i += 2;
    }
    // Comes after the loop because the checks need all the ranges and the check digit setting.
    checkParts(format);
    return format;
}

QString ordinal(qsizetype index) {
    return QStringLiteral("第 %1 个格式").arg(index + 1);
}

} // namespace

QList<ScaleLabelFormat> parseScaleLabelFormats(const QString& description) {
    QString text = description;
    // A Chinese input method types these easily; they mean the same.
    text.replace(u'；', u';').replace(u'，', u',');
    QList<ScaleLabelFormat> formats;
    for (const QString& part : text.split(u';')) {
        const QString trimmed = part.trimmed();
        if (trimmed.isEmpty())
            continue;
        try {
            formats.append(parsedFormat(trimmed));
        } catch (const Failure& failure) {
            // The failed format was not appended, so formats.size() is its own index. Empty parts
            // were not counted either: in ";;x" the faulty part is the first format.
            throw Failure(ordinal(formats.size()) + QStringLiteral(" ") + trimmed + QStringLiteral(": ") +
                          failure.message());
        }
        const ScaleLabelFormat& added = formats.last();
        for (qsizetype earlier = 0; earlier + 1 < formats.size(); ++earlier) {
            const ScaleLabelFormat& before = formats[earlier];
            // readScaleLabel takes the first fit, so a 13-digit format for "2" placed before one
            // for "21" would catch all its codes. The other order is accepted: "21" is tried first
            // and "2" gets the rest.
            if (before.length == added.length && added.prefix.startsWith(before.prefix))
                throw Failure(QStringLiteral("%1 %2 永远用不到: %3已经读取以 %4 开头的 %5 位条码")
                                  .arg(ordinal(formats.size() - 1), added.text, ordinal(earlier), before.prefix)
                                  .arg(before.length));
        }
    }
    return formats;
}

QString formatExplanation(const ScaleLabelFormat& format) {
    QString text = QStringLiteral("%1 位, 以 %2 开头; 第 %3 位编号")
                       .arg(format.length)
                       .arg(format.prefix, rangeText(format.number));
    if (format.cents)
        text += QStringLiteral(", 第 %1 位金额 (分)").arg(rangeText(*format.cents));
    if (format.grams)
        text += QStringLiteral(", 第 %1 位重量 (克)").arg(rangeText(*format.grams));
    text += format.checkDigit ? QStringLiteral("; 第 %1 位校验位").arg(format.length) : QStringLiteral("; 不校验");
    return text;
}

// Expects ASCII digits, which readScaleLabel has checked. For "123" the sum from the right is 3*3
// + 2*1 + 1*3 = 14, which gives 6.
int eanCheckDigit(QStringView digits) {
    int sum = 0;
    int weight = 3;
    for (qsizetype i = digits.size(); i-- > 0;) {
        sum += (digits[i].unicode() - u'0') * weight;
        // Switches between 3 and 1.
        weight = 4 - weight;
    }
    // The outer remainder turns the 10 of a sum that ends in 0 into 0.
    return (10 - sum % 10) % 10;
}

// With "21,13,3-7,8-12,金额,校验" the code 2100123012343 gives number "00123", 1234 cents and check
// digit 3. A wrong check digit does not refuse the code or try the next format: the label is
// returned with checkDigitRight false, and the caller decides.
std::optional<ScaleLabel> readScaleLabel(const QList<ScaleLabelFormat>& formats, const QString& code) {
    if (!allDigits(code))
        return std::nullopt;
    for (qsizetype i = 0; i < formats.size(); ++i) {
        const ScaleLabelFormat& format = formats[i];
        if (code.size() != format.length || !code.startsWith(format.prefix))
            continue;
        // Positions count from 1 and mid from 0, hence the - 1.
        auto digitsAt = [&code](const DigitRange& range) { return code.mid(range.first - 1, range.size()); };
        ScaleLabel label;
        label.format = i;
        label.number = digitsAt(format.number);
        if (format.cents)
            label.cents = digitsAt(*format.cents).toLongLong();
        if (format.grams)
            label.grams = digitsAt(*format.grams).toLongLong();
        if (format.checkDigit) {
            label.expectedCheckDigit = eanCheckDigit(QStringView(code).left(code.size() - 1));
            label.checkDigitRight = code.back().unicode() - u'0' == label.expectedCheckDigit;
        }
        return label;
    }
    return std::nullopt;
}

// Makes the same tests as readScaleLabel, so an empty answer means that the format fits; keep the
// two in step. An empty code is reported as not all digits.
QString whyNotThisFormat(const ScaleLabelFormat& format, const QString& code) {
    if (!allDigits(code))
        return QStringLiteral("条码不全是数字");
    if (code.size() != format.length)
        return QStringLiteral("条码 %1 位, 格式要 %2 位").arg(code.size()).arg(format.length);
    if (!code.startsWith(format.prefix))
        return QStringLiteral("条码不以 %1 开头").arg(format.prefix);
    return QString();
}

ScaleLabels::ScaleLabels(QList<ScaleLabelFormat> formats, const QString& numberPrefix)
    : m_formats(std::move(formats)), m_numberPrefix(numberPrefix) {
    if (m_numberPrefix.isEmpty())
        return;
    if (!allDigits(m_numberPrefix))
        throw Failure(QStringLiteral("要是一位或几位数字"));
    // Reads m_formats because the parameter has already been moved from. A prefix "99" with a
    // five-digit number makes seven digits, well within the limit.
    for (qsizetype i = 0; i < m_formats.size(); ++i) {
        if (m_numberPrefix.size() + m_formats[i].number.size() > longestGoodsNumber)
            throw Failure(QStringLiteral("加上%1的 %2 位编号超过 %3 位")
                              .arg(ordinal(i))
                              .arg(m_formats[i].number.size())
                              .arg(longestGoodsNumber));
    }
}

double ScaleLabels::goodsNumber(const ScaleLabel& label) const {
    // Joined as text, not added as numbers, so that the leading zeros of the PLU keep their
    // places.
    return leadingNumber(m_numberPrefix + label.number);
}

std::optional<double> labelKilograms(const ScaleLabel& label) {
    if (!label.grams)
        return std::nullopt;
    return double(*label.grams) / 1000;
}

QString weightText(double kilograms) {
    return QString::number(kilograms, 'f', 3) + QStringLiteral("kg");
}

QString quantityText(double quantity, const std::optional<Weighing>& weighing) {
    if (weighing && weighing->kilograms)
        return weightText(*weighing->kilograms);
    return goodsNumberText(quantity);
}

double labelAmount(const ScaleLabel& label, double pricePerKilogram) {
    // A printed amount wins even when the label has a weight too, so the line costs what the label
    // says whatever the article's price is now.
    if (label.cents)
        return double(*label.cents) / 100;
    // 1235 g at 9.90 per kilogram is 12.2265, rounded to 12.23. A label with neither value comes
    // to 0.
    return roundedToCent(double(label.grams.value_or(0)) * pricePerKilogram / 1000);
}
