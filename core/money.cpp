#include "core/money.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// Adds one to a string of decimal digits.
void incrementDigits(std::string& digits) {
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

// The amount in cents, as digits, rounded half away from zero on its 15 significant digits.
std::string centDigits(double magnitude) {
    if (magnitude == 0)
        return "0";
    // to_chars with a precision rounds exactly as printf's "%.14e" does, without the locale
    // and format parsing that make printf the costliest step of a list rebuild.
    char buffer[40];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 14).ptr;
    char* e = std::find(buffer, end, 'e');
    std::string digits = buffer[0] + std::string(buffer + 2, e); // 15 digits
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
    int shift = exponent - 12; // cents = digits * 10^shift
    if (shift >= 0)
        return digits + std::string(size_t(shift), '0');
    size_t drop = size_t(-shift);
    if (drop > digits.size())
        return "0";
    std::string kept = digits.substr(0, digits.size() - drop);
    char firstDropped = digits[digits.size() - drop];
    if (kept.empty())
        kept = "0";
    if (firstDropped >= '5')
        incrementDigits(kept);
    return kept;
}

} // namespace

QString moneyText(double amount) {
    if (!std::isfinite(amount))
        return QString::number(amount);
    std::string cents = centDigits(std::fabs(amount));
    size_t nonZero = cents.find_first_not_of('0');
    cents = nonZero == std::string::npos ? "0" : cents.substr(nonZero);
    if (cents.size() < 3)
        cents.insert(0, 3 - cents.size(), '0');
    std::string text = cents.substr(0, cents.size() - 2) + "." + cents.substr(cents.size() - 2);
    bool isZero = nonZero == std::string::npos;
    if (amount < 0 && !isZero)
        text.insert(text.begin(), '-');
    return QString::fromLatin1(text);
}

double roundedToCent(double amount) {
    if (!std::isfinite(amount))
        return amount;
    return moneyText(amount).toDouble();
}

double moneyRounded(double amount) {
    if (!std::isfinite(amount))
        return amount;
    return moneyText(amount).toDouble();
}
