/*
 * Reads what a cashier types as a discount or an amount, and works out what a sale comes to. Typed
 * text first passes through typedPlainForm, then a pattern that must match the whole of it.
 * readDiscount yields a Discount, which amountDue applies to the goods total before it takes the
 * round-off from the rest. Sums and comparisons are made in whole cents, so that binary fractions
 * cannot shift a result by a cent.
 */
#include "core/amountdue.h"

#include "core/money.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Whole cents, as the money format rounds.
qint64 cents(double amount) {
    // Rounded again after the multiplication: 0.29 * 100 is 28.999999999999996 in a double, and
    // cutting it off would give 28.
    return std::llround(roundedToCent(amount) * 100);
}

double yuan(qint64 cents) {
    return double(cents) / 100;
}

QString unreadable() {
    return QStringLiteral("优惠请输入折扣(如 9折、95折、10%)或金额(如 5)!");
}

QString aboveGoodsTotal(double goodsTotal) {
    return QStringLiteral("优惠不能超过商品合计 ") + moneyText(goodsTotal) + QStringLiteral("元!");
}

// The share kept that "N折" names, in tenths: 9 and 8.5 are tenths already, 95 is 9.5; none for
// a text that reads as no share (0折, 10折, 100折).
std::optional<double> tenthsKept(const QString& number) {
    const double value = number.toDouble();
    // Two digits without a point are hundredths: 95 gives 9.5. "10" is not above 10 and fails the
    // next test too, so it is refused.
    if (!number.contains(u'.') && number.size() == 2 && value > 10)
        return value / 10;
    if (value > 0 && value < 10)
        return value;
    return std::nullopt;
}

} // namespace

// A Chinese input method types the full-width forms; the blanks go wherever they stand.
QString typedPlainForm(const QString& text) {
    QString plain;
    for (QChar c : text) {
        if (c.isSpace())
            continue;
        // The full-width forms lie 0xFEE0 above their ASCII ones: U+FF19 becomes 0x39, "9".
        if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
            c = QChar(c.unicode() - 0xFEE0);
        plain += c;
    }
    return plain;
}

std::optional<double> typedAmount(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^(\\d+(?:\\.\\d{0,2})?|\\.\\d{1,2})元?$"));
    const QRegularExpressionMatch match = form.match(typedPlainForm(text));
    if (!match.hasMatch())
        return std::nullopt;
    const double amount = match.captured(1).toDouble();
    // A barcode scanned into the box is no amount of cash.
    if (amount >= 10'000'000)
        return std::nullopt;
    return roundedToCent(amount);
}

double Discount::amountOff(double goodsTotal) const {
    const qint64 total = cents(goodsTotal);
    // The upper bound is held at 0 or more because std::clamp needs its bounds in order, even for
    // a negative total.
    if (kind == Kind::AmountOff)
        return yuan(std::clamp<qint64>(cents(value), 0, std::max<qint64>(total, 0)));
    // The share kept is rounded, not the share off: 10% off 10.05 keeps 9.045, rounded to 9.05,
    // and takes off 1.00. Rounding the 1.005 off would take 1.01.
    const qint64 kept = cents(yuan(total) * (100 - value) / 100);
    return yuan(std::clamp<qint64>(total - kept, 0, std::max<qint64>(total, 0)));
}

DiscountReading readDiscount(const QString& text, double goodsTotal) {
    static const QRegularExpression form(QStringLiteral("^([-+]?)(\\d+(?:\\.\\d*)?|\\.\\d+)(折|%|元)?$"));
    const QRegularExpressionMatch match = form.match(typedPlainForm(text));
    if (!match.hasMatch())
        return {std::nullopt, unreadable()};
    const QString number = match.captured(2);
    const QString unit = match.captured(3);
    const double value = number.toDouble();
    // Tested before the sign, so "-0" is no discount either. "0折" would mean paying nothing; it
    // goes on to tenthsKept, which refuses it.
    if (value == 0 && unit != QStringLiteral("折"))
        return {};
    if (match.captured(1) == QStringLiteral("-"))
        return {std::nullopt, QStringLiteral("优惠不能是负数!")};
    Discount discount;
    if (unit == QStringLiteral("折")) {
        const std::optional<double> kept = tenthsKept(number);
        if (!kept)
            return {std::nullopt, unreadable()};
        // "95折" keeps 9.5 tenths, so 100 - 95 = 5 percent comes off.
        discount = {Discount::Kind::PercentOff, 100 - *kept * 10};
    } else if (unit == QStringLiteral("%")) {
        // Exactly 100% passes and takes the whole total off.
        if (value > 100)
            return {std::nullopt, aboveGoodsTotal(goodsTotal)};
        discount = {Discount::Kind::PercentOff, value};
    } else {
        if (cents(value) > cents(goodsTotal))
            return {std::nullopt, aboveGoodsTotal(goodsTotal)};
        discount = {Discount::Kind::AmountOff, roundedToCent(value)};
    }
    return {discount, QString()};
}

double AmountDue::due() const {
    if (discount == 0 && roundOff == 0)
        return goodsTotal;
    return yuan(cents(goodsTotal) - cents(discount) - cents(roundOff));
}

AmountDue amountDue(double goodsTotal, const std::optional<Discount>& discount, RoundOff roundOff) {
    AmountDue amount{goodsTotal, discount ? discount->amountOff(goodsTotal) : 0, 0};
    const qint64 rest = cents(goodsTotal) - cents(amount.discount);
    const qint64 unit = roundOff == RoundOff::ToYuan ? 100 : 10;
    // With 12.34 left, ToYuan takes off 1234 % 100 = 34 cents and leaves 12.00; ToJiao takes off 4
    // cents and leaves 12.30.
    if (roundOff != RoundOff::None && rest >= unit)
        amount.roundOff = yuan(rest % unit);
    return amount;
}
