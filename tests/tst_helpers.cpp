/*
 * Checks the core helpers that turn typed text into numbers and write goods numbers, signed
 * numbers, money, dates and sale barcodes. Most checks are tables: Qt Test runs a slot's _data
 * twin first, then the slot once for each row, and QFETCH takes that row's columns by name and
 * type. The helpers are called directly, with no shop, window or database, so rows and slots do
 * not depend on each other. A new case is a new row, and its name is what a failure prints.
 */
#include "core/datekeys.h"
#include "core/failure.h"
#include "core/money.h"
#include "core/numbers.h"
#include "core/salebarcode.h"

#include <QTest>

#include <cmath>
#include <limits>

class HelpersTest : public QObject {
    Q_OBJECT
private slots:
    void leadingNumberReadsTheLeadingPart_data();
    void leadingNumberReadsTheLeadingPart();
    void leadingNumberRefusesOutOfRange_data();
    void leadingNumberRefusesOutOfRange();
    void goodsNumberText_data();
    void goodsNumberText();
    void signedNumberTextKeepsThePlaceOfTheSign();
    void moneyTextRoundsOnTheDecimalValue_data();
    void moneyTextRoundsOnTheDecimalValue();
    void dateKeysAndPrintedDates();
    void aSalesBarcodeNamesItsNumberAndNothingElse_data();
    void aSalesBarcodeNamesItsNumberAndNothingElse();
};

void HelpersTest::leadingNumberReadsTheLeadingPart_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    QTest::newRow("empty text reads as 0") << "" << 0.0;
    QTest::newRow("text without a number reads as 0") << "abc" << 0.0;
    QTest::newRow("007 reads as 7") << "007" << 7.0;
    QTest::newRow("12.5.3 reads as 12.5") << "12.5.3" << 12.5;
    QTest::newRow("12abc reads as 12") << "12abc" << 12.0;
    // Blanks are dropped inside the number too, so the four digits join to 1234, whereas the
    // carriage return in the next row ends the number at 12.
    QTest::newRow("blanks, tabs and line feeds are skipped anywhere") << " 1 2\t3\n4" << 1234.0;
    QTest::newRow("a carriage return is not skipped") << "12\r34" << 12.0;
    QTest::newRow("a point alone reads as 0") << "." << 0.0;
    QTest::newRow("a leading point starts the fraction") << ".5" << 0.5;
    QTest::newRow("a trailing point is ignored") << "3." << 3.0;
    QTest::newRow("a minus sign makes it negative") << "-12.5" << -12.5;
    QTest::newRow("a plus sign is allowed") << "+4" << 4.0;
    QTest::newRow("a sign alone reads as 0") << "-" << 0.0;
    QTest::newRow("two signs read as 0") << "--3" << 0.0;
    QTest::newRow("E starts an exponent") << "1.5E3" << 1500.0;
    QTest::newRow("D starts an exponent too") << "2d2" << 200.0;
    QTest::newRow("a negative exponent") << "25e-1" << 2.5;
    QTest::newRow("E without digits is ignored") << "12E" << 12.0;
    QTest::newRow("E with a sign and no digits is ignored") << "12E+x" << 12.0;
    QTest::newRow("&H reads hexadecimal digits") << "&HFF" << 255.0;
    QTest::newRow("&h in small letters") << "&h1a" << 26.0;
    QTest::newRow("&O reads octal digits") << "&O17" << 15.0;
    // The 1 is taken and the 9 ends the number, while in the row above both digits count: 1 * 8 +
    // 7 = 15.
    QTest::newRow("&O stops at a digit that is not octal") << "&O19" << 1.0;
    QTest::newRow("& without a prefix letter reads as 0") << "&12" << 0.0;
    QTest::newRow("&H without digits reads as 0") << "&H" << 0.0;
    // Unicode classes the full-width 1 as a digit, so a check by QChar::isDigit would let it in.
    // Here it ends the number before it starts, and the 2 behind it is not reached.
    QTest::newRow("a full-width digit is no digit") << QString::fromUtf8("１2") << 0.0;
    QTest::newRow("Chinese text after the number ends it") << QString::fromUtf8("12元") << 12.0;
    // Too small is not out of range: this gives 0, while 1e400 has to throw.
    QTest::newRow("a tiny number underflows to 0") << "1e-400" << 0.0;
    QTest::newRow("a long run of zeros before the digits") << "0000000000000000000000000000042" << 42.0;
    QTest::newRow("a 13-digit barcode") << "6901234567892" << 6901234567892.0;
}

void HelpersTest::leadingNumberReadsTheLeadingPart() {
    QFETCH(QString, text);
    QFETCH(double, number);
    // QCOMPARE lets doubles differ by about 1 part in 10^12, but an expected 0 is matched by 0
    // alone.
    QCOMPARE(leadingNumber(text), number);
}

void HelpersTest::leadingNumberRefusesOutOfRange_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("1e400 is too large") << "1e400";
    QTest::newRow("-1e400 is too large") << "-1E400";
    // The exponent itself is beyond a 32-bit int, so it must be refused without wrapping round to
    // a small one.
    QTest::newRow("a huge exponent") << "9D99999999999999";
    QTest::newRow("400 digits") << QString(400, u'9');
    // 300 digits of F come to nearly 2^1200, and a double ends below 2^1024.
    QTest::newRow("300 hexadecimal digits") << QStringLiteral("&H") + QString(300, u'F');
}

void HelpersTest::leadingNumberRefusesOutOfRange() {
    QFETCH(QString, text);
    QVERIFY_THROWS_EXCEPTION(Failure, leadingNumber(text));
}

void HelpersTest::goodsNumberText_data() {
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0";
    // Negative zero equals 0 but formats as "-0" by the usual means, so the sign has to be
    // dropped.
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("whole number") << 7.0 << "7";
    QTest::newRow("fraction") << 12.5 << "12.5";
    QTest::newRow("fraction below 1 keeps its zero") << 0.25 << "0.25";
    QTest::newRow("negative") << -3.0 << "-3";
    QTest::newRow("13-digit barcode as plain digits") << 6901234567892.0 << "6901234567892";
    QTest::newRow("largest plain whole number") << 999999999999999.0 << "999999999999999";
    QTest::newRow("10^15 goes to an exponent") << 1e15 << "1E+15";
    // The digits 123456789012345|6 are cut after the fifteenth, which the 6 rounds up from 5 to 6.
    QTest::newRow("16 digits are cut to 15 significant") << 1234567890123456.0 << "1.23456789012346E+15";
    // The sum is 0.30000000000000004 as a double; at 15 digits only zeros follow the 3, and they
    // are dropped.
    QTest::newRow("binary noise disappears at 15 digits") << 0.1 + 0.2 << "0.3";
    QTest::newRow("small numbers take an exponent") << 0.00001 << "1E-05";
    QTest::newRow("0.0001 stays plain") << 0.0001 << "0.0001";
}

void HelpersTest::goodsNumberText() {
    QFETCH(double, number);
    QFETCH(QString, text);
    // Without the :: the name would find this slot, which hides the free function of the same
    // name.
    QCOMPARE(::goodsNumberText(number), text);
}

void HelpersTest::signedNumberTextKeepsThePlaceOfTheSign() {
    // A number that is not negative gets a blank where the minus would stand, so digits line up in
    // a column.
    QCOMPARE(signedNumberText(7), QStringLiteral(" 7"));
    QCOMPARE(signedNumberText(12.5), QStringLiteral(" 12.5"));
    QCOMPARE(signedNumberText(-7), QStringLiteral("-7"));
}

void HelpersTest::moneyTextRoundsOnTheDecimalValue_data() {
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0.00";
    QTest::newRow("whole amount") << 12.0 << "12.00";
    QTest::newRow("one decimal") << 2.5 << "2.50";
    QTest::newRow("below one keeps its integer digit") << 0.5 << "0.50";
    // 0.125 is exact in binary and so a true tie: rounding half to even would give 0.12.
    QTest::newRow("0.125 rounds up to 0.13") << 0.125 << "0.13";
    // The double nearest to 1.005 lies slightly below it, so rounding the binary value would give
    // 1.00. The decimal digits have to be rounded instead; 2.675 is the same case.
    QTest::newRow("1.005 rounds up to 1.01") << 1.005 << "1.01";
    QTest::newRow("2.675 rounds up to 2.68") << 2.675 << "2.68";
    QTest::newRow("1.004 rounds down") << 1.004 << "1.00";
    QTest::newRow("a sum with binary noise, 1.15 * 3") << 1.15 * 3 << "3.45";
    QTest::newRow("0.07 * 3 is 0.21") << 0.07 * 3 << "0.21";
    QTest::newRow("rounding carries into the integer") << 9.999 << "10.00";
    QTest::newRow("negative amount") << -34.5 << "-34.50";
    QTest::newRow("negative rounds away from zero") << -0.125 << "-0.13";
    // The minus can be judged only after rounding, when nothing but zero is left of the amount.
    QTest::newRow("a tiny negative is never -0.00") << -0.001 << "0.00";
    QTest::newRow("negative zero is never -0.00") << -0.0 << "0.00";
    QTest::newRow("half a cent rounds up") << 0.005 << "0.01";
    QTest::newRow("no thousands separator") << 1234567.891 << "1234567.89";
    // Money stays in plain digits at 10^15, where goodsNumberText changes to an exponent.
    QTest::newRow("large amount") << 1e15 << "1000000000000000.00";
}

void HelpersTest::moneyTextRoundsOnTheDecimalValue() {
    QFETCH(double, amount);
    QFETCH(QString, text);
    QCOMPARE(moneyText(amount), text);
}

void HelpersTest::dateKeysAndPrintedDates() {
    // Month and day have one digit each, so a missing leading zero would show.
    const QDate date(2026, 1, 5);
    QCOMPARE(dayKey(date), QStringLiteral("20260105"));
    QCOMPARE(monthKey(date), QStringLiteral("202601"));
    QCOMPARE(yearKey(date), QStringLiteral("2026"));
    QCOMPARE(printedDate(date), QStringLiteral("2026年01月05日"));
    QCOMPARE(printedTime(QTime(9, 5, 3)), QStringLiteral("09:05:03"));
    QCOMPARE(printedTime(QTime(23, 59, 59)), QStringLiteral("23:59:59"));
}

void HelpersTest::aSalesBarcodeNamesItsNumberAndNothingElse_data() {
    QTest::addColumn<QString>("scanned");
    // A 0 in this column stands for text that names no sale.
    QTest::addColumn<int>("number");
    // This row and the next take their text from saleBarcodeText, so writer and reader are checked
    // against each other.
    QTest::newRow("XS123 is sale 123") << saleBarcodeText(123) << 123;
    QTest::newRow("the largest sale number reads back") << saleBarcodeText(2147483647) << 2147483647;
    QTest::newRow("lower case letters, as a scanner with caps lock types them") << QStringLiteral("xs45") << 45;
    QTest::newRow("blanks around it are no part of it") << QStringLiteral(" XS7 ") << 7;
    QTest::newRow("a goods number is no sale") << QStringLiteral("6901234567892") << 0;
    QTest::newRow("the letters alone are no sale") << QStringLiteral("XS") << 0;
    QTest::newRow("sale 0 does not exist") << QStringLiteral("XS0") << 0;
    QTest::newRow("a sign is no digit") << QStringLiteral("XS-5") << 0;
    QTest::newRow("a letter after the number is no sale") << QStringLiteral("XS12A") << 0;
    // Eleven digits do not fit an int; the answer must be no sale, not a wrapped number.
    QTest::newRow("more digits than a sale number has") << QStringLiteral("XS12345678901") << 0;
}

void HelpersTest::aSalesBarcodeNamesItsNumberAndNothingElse() {
    QFETCH(QString, scanned);
    QFETCH(int, number);
    // A reader that returned 0 instead of nothing would fail here, as an optional holding 0
    // differs from nullopt.
    QCOMPARE(saleNumberFromBarcode(scanned), number > 0 ? std::optional<int>(number) : std::nullopt);
}

QTEST_GUILESS_MAIN(HelpersTest)
#include "tst_helpers.moc"
