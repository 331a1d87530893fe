#pragma once

#include <QList>
#include <QString>

#include <optional>

// The barcodes a shop's label scale prints on weighed goods: fixed prefix digits, the
// article's scale number (PLU) and the price or the weight, with or without a check digit.
// A format is written as Config.ini's 电子秤条码 holds it, several separated by ";":
//   前缀,长度,编号位置,数值位置,类型[,数值位置,类型][,校验]
// e.g. "21,13,3-7,8-12,金额,校验" or "20,18,3-7,8-12,金额,13-17,重量,校验". Positions count
// from 1 and name the first and last digit; 金额 is in 分 (0.01 元), 重量 in grams; 校验 makes
// the last digit the EAN check digit of the digits before it. Digits that no part names are
// not read (the scale's own flag digit after a prefix "2", say).

// Positions of a run of digits in a code, counted from 1, both ends included.
struct DigitRange {
    int first = 0;
    int last = 0;
    int size() const { return last - first + 1; }
    bool operator==(const DigitRange&) const = default;
};

struct ScaleLabelFormat {
    QString text; // as written, without the blanks around it
    QString prefix;
    int length = 0;
    DigitRange number;
    std::optional<DigitRange> cents;
    std::optional<DigitRange> grams;
    bool checkDigit = false;
};

// Reads the formats of a 电子秤条码 value; empty parts (a trailing ";") are no format.
// Throws Failure with the reason, naming the format by its place ("第 2 个格式 …").
QList<ScaleLabelFormat> parseScaleLabelFormats(const QString& description);

// What a format says about itself, for the scale check's help: "13 位, 以 21 开头, …".
QString formatExplanation(const ScaleLabelFormat& format);

// The EAN/GS1 check digit of a run of digits: weights 3 and 1 from the right, mod 10.
int eanCheckDigit(QStringView digits);

// A code read by the first format it fits (its length and prefix).
struct ScaleLabel {
    qsizetype format = 0; // its place in the list
    QString number;       // the PLU's digits as printed
    std::optional<qint64> cents;
    std::optional<qint64> grams;
    bool checkDigitRight = true;
    int expectedCheckDigit = 0; // when the format has one
};

// The first format the code fits, or none: then the code is an ordinary goods number.
// Only ASCII digits fit a format.
std::optional<ScaleLabel> readScaleLabel(const QList<ScaleLabelFormat>& formats, const QString& code);

// Why a code does not fit one format: its length or its prefix.
QString whyNotThisFormat(const ScaleLabelFormat& format, const QString& code);

// The shop's label scale: its formats and the digits put before every PLU to make the goods
// number (empty: the PLU is the goods number).
class ScaleLabels {
public:
    ScaleLabels() = default;
    // Throws Failure with the reason when the prefix is not digits or makes a goods number of
    // more than 15 digits with one of the formats' PLU.
    ScaleLabels(QList<ScaleLabelFormat> formats, const QString& numberPrefix);

    bool isEmpty() const { return m_formats.isEmpty(); }
    const QList<ScaleLabelFormat>& formats() const { return m_formats; }
    const QString& numberPrefix() const { return m_numberPrefix; }

    std::optional<ScaleLabel> read(const QString& code) const { return readScaleLabel(m_formats, code); }
    // The article's goods number: the prefix and the PLU's digits as printed ("99" and
    // "00123" give 9900123).
    double goodsNumber(const ScaleLabel& label) const;

private:
    QList<ScaleLabelFormat> m_formats;
    QString m_numberPrefix;
};

// The label's weight in kilograms, none on a label that has none.
std::optional<double> labelKilograms(const ScaleLabel& label);

// A weight as the till shows it: "1.235kg".
QString weightText(double kilograms);

// What a scale label gave a line of a sale: the amount it comes to, and the weight when the
// label carries one. Such a line's quantity is its weight in kilograms, or 1.
struct Weighing {
    std::optional<double> kilograms;
    double amount = 0;
    bool operator==(const Weighing&) const = default;
};

// A line's quantity as the list and the receipt show it: a weight as "1.235kg", a count as
// its number.
QString quantityText(double quantity, const std::optional<Weighing>& weighing);

// The line's amount: the label's own when it carries one, else its weight times the
// article's price per kilogram, rounded to the cent as money is.
double labelAmount(const ScaleLabel& label, double pricePerKilogram);
