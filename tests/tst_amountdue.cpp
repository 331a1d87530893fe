// What a sale comes to with a discount and 抹零: how the cashier's text for a discount reads,
// what it takes off, and what the round-off leaves due.
#include "core/amountdue.h"
#include "core/money.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Lets the optional serve as a column type for addColumn() and QFETCH. The macro belongs outside
// any namespace and before the first use of the type.
Q_DECLARE_METATYPE(std::optional<Discount>)

namespace {

// The refusals are compared word for word, so a changed message in the program has to be changed
// here too.
const QString unreadable = u"优惠请输入折扣(如 9折、95折、10%)或金额(如 5)!"_s;
const QString negative = u"优惠不能是负数!"_s;

// Returns the optional and not a bare Discount, because the value streamed into a row must have
// exactly the type of its column.
std::optional<Discount> percentOff(double value) {
    return Discount{Discount::Kind::PercentOff, value};
}

std::optional<Discount> amountOff(double value) {
    return Discount{Discount::Kind::AmountOff, value};
}

} // namespace

// Two tables drive the tests: one from the typed text to a discount or a refusal, the other from a
// discount to the sums. They share no state, and the second builds its discounts directly, so a
// fault in reading text does not show up there.
class AmountDueTest : public QObject {
    Q_OBJECT
private slots:
    void theCashiersTextReads_data();
    void theCashiersTextReads();
    void theAmountDue_data();
    void theAmountDue();
};

void AmountDueTest::theCashiersTextReads_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<Discount>>("discount");
    QTest::addColumn<QString>("refusal");
    // A null string compares equal to an empty one, so this stands for no refusal.
    const QString none;
    // The sum in this message is the goods total that the test passes to readDiscount(); the two
    // have to change together.
    const QString aboveTotal = u"优惠不能超过商品合计 12.35元!"_s;
    // 折 names the share that is paid, so the discount is the rest: 9 tenths paid leaves 100 - 90 =
    // 10 percent off.
    QTest::newRow("9折 pays nine tenths: ten percent off") << u"9折"_s << percentOff(10) << none;
    // Two digits count as hundredths: 95 paid leaves 5 percent off.
    QTest::newRow("95折 pays 95 hundredths: five percent off") << u"95折"_s << percentOff(5) << none;
    // With a decimal point the figure is still in tenths: 8.5 is 85 percent paid, 15 off.
    QTest::newRow("8.5折 pays 8.5 tenths: fifteen percent off") << u"8.5折"_s << percentOff(15) << none;
    QTest::newRow("10% is ten percent off") << u"10%"_s << percentOff(10) << none;
    QTest::newRow("12.5% is twelve and a half percent off") << u"12.5%"_s << percentOff(12.5) << none;
    QTest::newRow("100% takes the whole total") << u"100%"_s << percentOff(100) << none;
    QTest::newRow("5 is five yuan off") << u"5"_s << amountOff(5) << none;
    QTest::newRow("5元 is the same") << u"5元"_s << amountOff(5) << none;
    // The limit itself is allowed; a larger amount is refused, as 20 is below.
    QTest::newRow("an amount of the whole total") << u"12.35"_s << amountOff(12.35) << none;
    // As a double, 1.005 lies slightly under the half cent, so plain rounding would give 1.00;
    // 1.01 is expected.
    QTest::newRow("an amount is taken to the cent") << u"1.005"_s << amountOff(1.01) << none;
    QTest::newRow("full-width digits and signs of an input method, and blanks")
        << u" ９ 折"_s << percentOff(10) << none;
    QTest::newRow("a full-width percent sign") << u"１０％"_s << percentOff(10) << none;
    // Zero is accepted without a refusal but gives an empty optional, not a discount of 0.
    QTest::newRow("0 is no discount") << u"0"_s << std::optional<Discount>() << none;
    QTest::newRow("0% is no discount") << u"0%"_s << std::optional<Discount>() << none;
    QTest::newRow("more than the goods total is refused") << u"20"_s << std::optional<Discount>() << aboveTotal;
    // Percentages above 100 get the same message as amounts above the total, with the total in
    // yuan.
    QTest::newRow("more than 100% is refused") << u"101%"_s << std::optional<Discount>() << aboveTotal;
    QTest::newRow("a negative amount is refused") << u"-5"_s << std::optional<Discount>() << negative;
    QTest::newRow("a negative percentage is refused") << u"-10%"_s << std::optional<Discount>() << negative;
    // The sign counts before the range of 折 does: the answer is the message for negatives, not the
    // unreadable one.
    QTest::newRow("a negative 折 is refused") << u"-9折"_s << std::optional<Discount>() << negative;
    // A 折 figure must leave a share between nothing and the whole. 10折 would be the full price and
    // 0折 a gift, and unlike 0% both are refused.
    QTest::newRow("10折 names no share") << u"10折"_s << std::optional<Discount>() << unreadable;
    QTest::newRow("0折 names no share") << u"0折"_s << std::optional<Discount>() << unreadable;
    QTest::newRow("100折 names no share") << u"100折"_s << std::optional<Discount>() << unreadable;
    QTest::newRow("九折 in Chinese numerals does not read") << u"九折"_s << std::optional<Discount>() << unreadable;
    QTest::newRow("text after the unit does not read") << u"9折5"_s << std::optional<Discount>() << unreadable;
    QTest::newRow("two units do not read") << u"10%折"_s << std::optional<Discount>() << unreadable;
    QTest::newRow("letters do not read") << u"abc"_s << std::optional<Discount>() << unreadable;
    QTest::newRow("a unit alone does not read") << u"折"_s << std::optional<Discount>() << unreadable;
}

void AmountDueTest::theCashiersTextReads() {
    QFETCH(QString, text);
    QFETCH(std::optional<Discount>, discount);
    QFETCH(QString, refusal);
    // The total of 12.35 sets the limit for amounts; the rows for 12.35 and 20 lie on either side
    // of it.
    const DiscountReading reading = readDiscount(text, 12.35);
    QCOMPARE(reading.refusal, refusal);
    QCOMPARE(reading.discount, discount);
}

void AmountDueTest::theAmountDue_data() {
    QTest::addColumn<double>("goodsTotal");
    QTest::addColumn<std::optional<Discount>>("discount");
    QTest::addColumn<RoundOff>("roundOff");
    QTest::addColumn<QString>("discounted");
    QTest::addColumn<QString>("roundedOff");
    QTest::addColumn<QString>("due");
    const std::optional<Discount> none;
    // Qt Test stores a plain string literal as a QString, so these match the three text columns.
    QTest::newRow("nothing taken off: the goods total") << 12.35 << none << RoundOff::None << "0.00"
                                                        << "0.00"
                                                        << "12.35";
    // The amount due is rounded and the discount is what remains: 12.35 - 11.12 = 1.23. Rounding
    // the discount of 1.235 by itself could give 1.24, and the parts would no longer add up to the
    // total.
    QTest::newRow("ten percent off 12.35 leaves 11.115, to the cent 11.12")
        << 12.35 << percentOff(10) << RoundOff::None << "1.23"
        << "0.00"
        << "11.12";
    // Here too the discount follows from the rounded sum: 12.35 - 11.73 = 0.62.
    QTest::newRow("five percent off 12.35 leaves 11.7325, to the cent 11.73")
        << 12.35 << percentOff(5) << RoundOff::None << "0.62"
        << "0.00"
        << "11.73";
    QTest::newRow("an amount off") << 12.35 << amountOff(5) << RoundOff::None << "5.00"
                                   << "0.00"
                                   << "7.35";
    // A discount can outlive the lines it was accepted for. 5 off a total of 3.00 is cut to 3.00,
    // so the amount due does not go below zero.
    QTest::newRow("an amount above what the lines now come to takes them whole")
        << 3.0 << amountOff(5) << RoundOff::None << "3.00"
        << "0.00"
        << "0.00";
    // Nothing is left to round after the discount, so the round-off stays 0.00 even with 角 chosen.
    QTest::newRow("100% takes the whole total") << 12.35 << percentOff(100) << RoundOff::ToJiao << "12.35"
                                                << "0.00"
                                                << "0.00";
    QTest::newRow("角 rounds down to a multiple of 0.10") << 12.38 << none << RoundOff::ToJiao << "0.00"
                                                          << "0.08"
                                                          << "12.30";
    QTest::newRow("元 rounds down to a multiple of 1.00") << 12.38 << none << RoundOff::ToYuan << "0.00"
                                                          << "0.38"
                                                          << "12.00";
    QTest::newRow("an amount of whole jiao has nothing to round off") << 12.30 << none << RoundOff::ToJiao << "0.00"
                                                                      << "0.00"
                                                                      << "12.30";
    // Rounding off 12.35 first would take 0.05; after the discount, 11.12 gives up only 0.02.
    QTest::newRow("the round-off comes after the discount: 11.12 to 11.10")
        << 12.35 << percentOff(10) << RoundOff::ToJiao << "1.23"
        << "0.02"
        << "11.10";
    // Rounding 0.05 down to whole jiao would leave 0.00, so the round-off is not applied.
    QTest::newRow("a sale below one jiao is not rounded to nothing") << 0.05 << none << RoundOff::ToJiao << "0.00"
                                                                     << "0.00"
                                                                     << "0.05";
    QTest::newRow("a sale below one yuan is not rounded to nothing") << 0.80 << none << RoundOff::ToYuan << "0.00"
                                                                     << "0.00"
                                                                     << "0.80";
    // 3 * 4.115 is 12.345, which counts as 12.35 first; the round-off to 12.30 is then 0.05 and
    // not 0.045.
    QTest::newRow("half cents of a goods total are rounded as money is before the round-off")
        << 3 * 4.115 << none << RoundOff::ToJiao << "0.00"
        << "0.05"
        << "12.30";
}

void AmountDueTest::theAmountDue() {
    QFETCH(double, goodsTotal);
    QFETCH(std::optional<Discount>, discount);
    QFETCH(RoundOff, roundOff);
    QFETCH(QString, discounted);
    QFETCH(QString, roundedOff);
    QFETCH(QString, due);
    const AmountDue amount = amountDue(goodsTotal, discount, roundOff);
    // Compared as printed text, so tiny differences between doubles do not matter here.
    QCOMPARE(moneyText(amount.discount), discounted);
    QCOMPARE(moneyText(amount.roundOff), roundedOff);
    QCOMPARE(moneyText(amount.due()), due);
    // Kept to the cent, so that the books hold what the receipt prints.
    for (double part : {amount.discount, amount.roundOff})
        QCOMPARE(part, roundedToCent(part));
    // Once something is taken off, the amount due is a whole number of cents. With nothing taken
    // off, the goods total passes through as it came, as in the 0.05 row.
    if (amount.discount > 0 || amount.roundOff > 0)
        QCOMPARE(amount.due(), roundedToCent(amount.due()));
    else
        QCOMPARE(amount.due(), goodsTotal);
}

// The tests are pure arithmetic and text, so they run without a display.
QTEST_GUILESS_MAIN(AmountDueTest)
#include "tst_amountdue.moc"
