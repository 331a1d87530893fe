/*
 * Reads numbers out of free text and writes numbers back as text. leadingNumber first drops the
 * skipped characters, then hands a text that starts with "&" to prefixedNumber and any other to
 * decimalNumber; both stop at the first character that does not fit and pass their result through
 * checkedRange. goodsNumberText goes the other way: it takes 15 significant digits and a decimal
 * exponent from significantDigits and places the point itself. Neither direction depends on the
 * locale's decimal sign.
 */
#include "core/numbers.h"

#include "core/failure.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

bool isSkipped(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n';
}

// The text without the characters the rule skips, as far as it is ASCII.
std::string significantAscii(const QString& text) {
    std::string out;
    out.reserve(size_t(text.size()));
    for (QChar c : text) {
        if (isSkipped(c))
            continue;
        if (c.unicode() > 0x7f)
            out.push_back('\x7f'); // stops every reading below
        else
            out.push_back(char(c.unicode()));
    }
    return out;
}

double checkedRange(double value, const QString& text) {
    if (!std::isfinite(value))
        throw Failure(QStringLiteral("数值超出范围: ") + text);
    return value;
}

int digitValue(char c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    // A digit too large for the base ends the number like any other character: 8 under "&O" gives
    // -1.
    return v < base ? v : -1;
}

// "&HFF" gives 15 * 16 + 15 = 255, "&O18" stops at the 8 and gives 1, and "&H" alone gives 0. The
// value is gathered in a double, so a very long run of digits ends as infinity, which checkedRange
// refuses, instead of wrapping round.
double prefixedNumber(const std::string& s, const QString& text) {
    if (s.size() < 2)
        return 0;
    int base = 0;
    if (s[1] == 'h' || s[1] == 'H')
        base = 16;
    else if (s[1] == 'o' || s[1] == 'O')
        base = 8;
    else
        return 0;
    double value = 0;
    for (size_t i = 2; i < s.size(); ++i) {
        int d = digitValue(s[i], base);
        if (d < 0)
            break;
        value = value * base + d;
    }
    return checkedRange(value, text);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Decimal magnitude of the mantissa digits: position of the first non-zero digit.
int mantissaMagnitude(const std::string& intDigits, const std::string& fracDigits) {
    // "120" gives 2 and "0.05" gives -2, the power of ten of the first non-zero digit.
    size_t firstInt = intDigits.find_first_not_of('0');
    if (firstInt != std::string::npos)
        return int(intDigits.size() - firstInt) - 1;
    size_t firstFrac = fracDigits.find_first_not_of('0');
    if (firstFrac != std::string::npos)
        return -int(firstFrac) - 1;
    return 0;
}

double decimalNumber(const std::string& s, const QString& text) {
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    std::string intDigits, fracDigits;
    while (i < s.size() && isDigit(s[i]))
        intDigits.push_back(s[i++]);
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i]))
            fracDigits.push_back(s[i++]);
    }
    if (intDigits.empty() && fracDigits.empty())
        return 0;
    long long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        size_t j = i + 1;
        bool negativeExponent = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            negativeExponent = s[j++] == '-';
        // Without a digit after it the exponent letter is ignored: "12E" and "12E+" read as 12.
        if (j < s.size() && isDigit(s[j])) {
            // Capped so that a long run of exponent digits cannot overflow; the cap is already far
            // beyond a double's range.
            for (; j < s.size() && isDigit(s[j]); ++j)
                exponent = std::min(exponent * 10 + (s[j] - '0'), 1000000LL);
            if (negativeExponent)
                exponent = -exponent;
        }
    }
    // Rebuilt in the one form from_chars takes: no plus sign, and "e" for "d". "1.5D+3" becomes
    // "1.5e3" and ".5" becomes "0.5e0".
    std::string plain =
        (intDigits.empty() ? std::string("0") : intDigits) + "." + fracDigits + "e" + std::to_string(exponent);
    double value = 0;
    auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    (void)end;
    // The same error reports a number too large and one too small, and value is left unset. The
    // size of the mantissa plus the exponent tells them apart: 1E400 gives 400 and throws, 1E-400
    // gives -400 and reads as 0.
    if (ec == std::errc::result_out_of_range) {
        if (mantissaMagnitude(intDigits, fracDigits) + exponent > 0)
            return checkedRange(HUGE_VAL, text);
        value = 0; // too small to tell from zero
    }
    return checkedRange(negative ? -value : value, text);
}

// 15 significant digits of a finite non-zero number: the digits and the decimal exponent
// of the first one.
struct SignificantDigits {
    std::string digits;
    int exponent = 0;
};

SignificantDigits significantDigits(double number) {
    // Rounds exactly as printf's "%.14e" would, at a fraction of its cost.
    char buffer[40];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(number), std::chars_format::scientific, 14).ptr;
    char* e = std::find(buffer, end, 'e');
    SignificantDigits out;
    // Skips the point at buffer[1]: 12.5 is written "1.25000000000000e+01" and gives the digits
    // 125000000000000 with exponent 1.
    out.digits = buffer[0] + std::string(buffer + 2, e);
    // from_chars reads a minus sign but no plus sign, so a plus is stepped over.
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, out.exponent);
    return out;
}

} // namespace

double leadingNumber(const QString& text) {
    std::string s = significantAscii(text);
    if (!s.empty() && s[0] == '&')
        return prefixedNumber(s, text);
    return decimalNumber(s, text);
}

QString goodsNumberText(double number) {
    // Catches -0 as well, which would otherwise come out as "-0".
    if (number == 0)
        return QStringLiteral("0");
    if (!std::isfinite(number))
        return QString::number(number);
    SignificantDigits sd = significantDigits(number);
    std::string digits = sd.digits;
    // At least one digit stays, as the branches below need a first digit.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out = number < 0 ? "-" : "";
    // 10^15 gives "1E+15" and 0.00001 gives "1E-05"; the exponent has at least two digits.
    if (sd.exponent >= 15 || sd.exponent < -4) {
        out += digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        char exponent[16];
        std::snprintf(exponent, sizeof exponent, "E%c%02d", sd.exponent < 0 ? '-' : '+', std::abs(sd.exponent));
        out += exponent;
    } else if (sd.exponent >= 0) {
        // The integer part takes exponent + 1 digits, filled up with the zeros stripped above:
        // 1200 has the digits "12" and exponent 3, so two zeros return. 12.5 has "125" and
        // exponent 1, giving "12" and ".5".
        std::string intPart = digits.substr(0, std::min(digits.size(), size_t(sd.exponent + 1)));
        intPart.append(size_t(sd.exponent + 1) - intPart.size(), '0');
        out += intPart;
        if (digits.size() > size_t(sd.exponent + 1))
            out += "." + digits.substr(size_t(sd.exponent + 1));
    } else {
        // 0.05 has the digit "5" and exponent -2, so one zero goes between the point and it.
        out += "0." + std::string(size_t(-sd.exponent - 1), '0') + digits;
    }
    return QString::fromLatin1(out);
}

QString signedNumberText(double number) {
    QString text = goodsNumberText(number);
    return text.startsWith(u'-') ? text : u' ' + text;
}
