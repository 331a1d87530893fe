#pragma once

#include <QString>

#include <optional>

// A discount on a whole sale (优惠): a share of the goods total off, or an amount off it.
struct Discount {
    enum class Kind { PercentOff, AmountOff };
    Kind kind = Kind::AmountOff;
    // Percent off (9折 is 10, 95折 is 5, 10% is 10), or yuan off.
    double value = 0;

    // What it takes off a goods total, to the cent and never more than the total: a share off
    // leaves the total times the share kept, rounded to the cent as money is.
    double amountOff(double goodsTotal) const;
    bool operator==(const Discount&) const = default;
};

// What the cashier typed into 优惠's box: "9折", "8.5折" or "95折" (the share paid, in tenths
// or in hundredths), "10%" (the share off), or an amount ("5"). Blanks are skipped, full-width
// digits and signs read as their ASCII forms. "0", "0%" and the like are no discount. The
// goods total is what an amount or a share may not exceed.
struct DiscountReading {
    std::optional<Discount> discount; // none for "0"
    // Empty when the text reads; else the message that refuses it.
    QString refusal;
};
DiscountReading readDiscount(const QString& text, double goodsTotal);

// A typed text without its blanks, full-width digits and signs in their ASCII forms.
QString typedPlainForm(const QString& text);

// An amount of money typed into an input box: digits with at most two decimals, "元" after them
// allowed, read as typedPlainForm reads; none for anything else, for a negative amount and for
// 10,000,000 or more.
std::optional<double> typedAmount(const QString& text);

// 抹零: the amount due rounded down to a multiple of 0.10 (角) or of 1.00 (元), or left (0).
enum class RoundOff { None, ToJiao, ToYuan };

// What a sale comes to: its goods total, the discount and the small change rounded off, each
// to the cent, and the amount due that the tenders, the change and the takings go by. Without
// a discount or a round-off the amount due is the goods total as it stands, unrounded, as a
// plain sale has it.
struct AmountDue {
    double goodsTotal = 0;
    double discount = 0;
    double roundOff = 0;

    double due() const;
};

// The round-off never takes a sale to nothing: an amount due below the unit it rounds to is
// left as it is.
AmountDue amountDue(double goodsTotal, const std::optional<Discount>& discount, RoundOff roundOff);
