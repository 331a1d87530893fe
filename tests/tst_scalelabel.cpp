/*
 * Runs the scale-label reader over tables of sample rows. A format description goes through
 * parseScaleLabelFormats, and the formats it yields go on to formatExplanation, whyNotThisFormat
 * or readScaleLabel; a label that was read goes on to labelAmount, labelKilograms or
 * ScaleLabels::goodsNumber. Wrong descriptions and wrong settings must throw Failure, and its
 * whole text is compared. The last tests write a GBK Config.ini into a temporary folder and load
 * it with readScaleLabels. Qt Test calls the slot named X_data before X and runs X once per row,
 * so column names and types must match the QFETCH lines.
 */
#include "core/failure.h"
#include "core/scalelabel.h"
#include "settings/scalesettings.h"
#include "support/textfiles.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The formats the shops' scales print most, as the README gives them.
const QString eanPrice = u"21,13,3-7,8-12,金额,校验"_s;
// Differs from eanPrice only in prefix and kind, so the prefix alone decides what digits 8-12
// mean: 01234 after 21 is 12.34 yuan, 01235 after 22 is 1.235 kg.
const QString eanWeight = u"22,13,3-7,8-12,重量,校验"_s;
// Carries both values: in 200012301544012351, digits 8-12 are 01544 (15.44 yuan), digits 13-17 are
// 01235 (1.235 kg), and digit 18 is the check digit.
const QString eighteen = u"20,18,3-7,8-12,金额,13-17,重量,校验"_s;
// Digits 12 and 13 belong to no part. 2012340050099 splits into 2, number 01234, value 00500 and
// an ignored 99.
const QString unchecked = u"2,13,2-6,7-11,金额"_s;

class ScaleLabelTest : public QObject {
    Q_OBJECT
private slots:
    void formatsAreRead_data();
    void formatsAreRead();
    void wrongFormatsAreRefusedWithTheReason_data();
    void wrongFormatsAreRefusedWithTheReason();
    void codesAreReadByTheFirstFormatTheyFit_data();
    void codesAreReadByTheFirstFormatTheyFit();
    void whyACodeFitsNoFormat_data();
    void whyACodeFitsNoFormat();
    void theLineAmountIsTheLabelsOrWeightTimesPriceRoundedToTheCent_data();
    void theLineAmountIsTheLabelsOrWeightTimesPriceRoundedToTheCent();
    void theNumberPrefixGoesBeforeThePlusDigits_data();
    void theNumberPrefixGoesBeforeThePlusDigits();
    void configIniKeysAreReadWithoutWritingBack();
    void wrongConfigIniValuesNameTheKey_data();
    void wrongConfigIniValuesNameTheKey();
};

void ScaleLabelTest::formatsAreRead_data() {
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("explanations");
    QTest::newRow("a 13-digit price label with its check digit")
        << eanPrice << QStringList{u"13 位, 以 21 开头; 第 3-7 位编号, 第 8-12 位金额 (分); 第 13 位校验位"_s};
    QTest::newRow("a 13-digit weight label with its check digit")
        << eanWeight << QStringList{u"13 位, 以 22 开头; 第 3-7 位编号, 第 8-12 位重量 (克); 第 13 位校验位"_s};
    QTest::newRow("an 18-digit label with amount and weight")
        << eighteen
        << QStringList{
               u"18 位, 以 20 开头; 第 3-7 位编号, 第 8-12 位金额 (分), 第 13-17 位重量 (克); 第 18 位校验位"_s};
    QTest::newRow("a label without a check digit leaves its last digits unread")
        << unchecked << QStringList{u"13 位, 以 2 开头; 第 2-6 位编号, 第 7-11 位金额 (分); 不校验"_s};
    // Blanks are dropped around the parts and around the hyphen of a range. A blank inside a
    // kind's name is not forgiven; 重 量 is refused in the table of wrong formats.
    QTest::newRow("several formats in their order, blanks and an empty last part ignored")
        << u" 21,13,3-7,8-12,金额,校验 ; 22 , 13 , 3-7 , 8 - 12 , 重量 ;"_s
        << QStringList{u"13 位, 以 21 开头; 第 3-7 位编号, 第 8-12 位金额 (分); 第 13 位校验位"_s,
                       u"13 位, 以 22 开头; 第 3-7 位编号, 第 8-12 位重量 (克); 不校验"_s};
    QTest::newRow("full-width comma and semicolon as a Chinese input method types them")
        << u"21，13，3-7，8-12，金额；22，13，3-7，8-12，重量"_s
        << QStringList{u"13 位, 以 21 开头; 第 3-7 位编号, 第 8-12 位金额 (分); 不校验"_s,
                       u"13 位, 以 22 开头; 第 3-7 位编号, 第 8-12 位重量 (克); 不校验"_s};
    QTest::newRow("a single position is one digit")
        << u"2,8,2,3-7,重量"_s << QStringList{u"8 位, 以 2 开头; 第 2 位编号, 第 3-7 位重量 (克); 不校验"_s};
    // A format is told apart by prefix and length together, so 21 may stand twice, once for 13 and
    // once for 18 digits.
    QTest::newRow("the same prefix with another length is another format")
        << u"21,13,3-7,8-12,金额,校验;21,18,3-7,8-12,金额,13-17,重量,校验"_s
        << QStringList{
               u"13 位, 以 21 开头; 第 3-7 位编号, 第 8-12 位金额 (分); 第 13 位校验位"_s,
               u"18 位, 以 21 开头; 第 3-7 位编号, 第 8-12 位金额 (分), 第 13-17 位重量 (克); 第 18 位校验位"_s};
    // An empty description gives an empty list and no Failure, because a shop that sets no formats
    // is a valid case.
    QTest::newRow("nothing written is no format") << u" ; "_s << QStringList{};
}

void ScaleLabelTest::formatsAreRead() {
    QFETCH(QString, description);
    QFETCH(QStringList, explanations);
    QStringList read;
    for (const ScaleLabelFormat& format : parseScaleLabelFormats(description))
        read.append(formatExplanation(format));
    // Comparing the whole lists also checks how many formats were read and in which order, which
    // matters because the first fitting format wins.
    QCOMPARE(read, explanations);
}

void ScaleLabelTest::wrongFormatsAreRefusedWithTheReason_data() {
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("reason");
    QTest::newRow("too few parts")
        << u"21,13,3-7"_s
        << u"第 1 个格式 21,13,3-7: 要写成 前缀,长度,编号位置,数值位置,类型[,校验], 如 21,13,3-7,8-12,金额,校验"_s;
    QTest::newRow("a prefix that is not digits")
        << u"2x,13,3-7,8-12,金额"_s << u"第 1 个格式 2x,13,3-7,8-12,金额: 前缀 2x 要是一位或几位数字"_s;
    // The reason has two blanks after 前缀 because the empty prefix is printed between them. Keep
    // both, since the text is compared character by character.
    QTest::newRow("no prefix at all would take every code of the length")
        << u",13,3-7,8-12,金额"_s << u"第 1 个格式 ,13,3-7,8-12,金额: 前缀  要是一位或几位数字"_s;
    QTest::newRow("a length that is not a number")
        << u"21,十三,3-7,8-12,金额"_s << u"第 1 个格式 21,十三,3-7,8-12,金额: 长度 十三 不是正整数"_s;
    QTest::newRow("a position written as a count")
        << u"21,13,3+5,8-12,金额"_s << u"第 1 个格式 21,13,3+5,8-12,金额: 编号位置 3+5 要写成 起-止, 如 3-7"_s;
    QTest::newRow("positions counted from 0")
        << u"21,13,0-4,8-12,金额"_s << u"第 1 个格式 21,13,0-4,8-12,金额: 编号位置 0 不是正整数"_s;
    QTest::newRow("a range backwards") << u"21,13,7-3,8-12,金额"_s
                                       << u"第 1 个格式 21,13,7-3,8-12,金额: 编号位置 7-3 的止位在起位之前"_s;
    QTest::newRow("a value beyond the length")
        << u"21,13,3-7,9-14,金额"_s << u"第 1 个格式 21,13,3-7,9-14,金额: 金额位置 9-14 超出长度 13"_s;
    // A prefix of two digits takes positions 1-2, so the number may start at 3 at the earliest.
    // With the one-digit prefix of the unchecked format, 2-6 is allowed.
    QTest::newRow("the number overlapping the prefix")
        << u"21,13,2-6,7-11,金额"_s << u"第 1 个格式 21,13,2-6,7-11,金额: 前缀 (第 1-2 位) 与编号 (第 2-6 位) 重叠"_s;
    QTest::newRow("the value overlapping the number")
        << u"21,13,3-7,7-11,重量"_s << u"第 1 个格式 21,13,3-7,7-11,重量: 编号 (第 3-7 位) 与重量 (第 7-11 位) 重叠"_s;
    QTest::newRow("the value reaching into the check digit")
        << u"21,13,3-7,8-13,金额,校验"_s
        << u"第 1 个格式 21,13,3-7,8-13,金额,校验: 金额 (第 8-13 位) 与校验位 (第 13 位) 重叠"_s;
    QTest::newRow("an unknown kind of value")
        << u"21,13,3-7,8-12,单价"_s << u"第 1 个格式 21,13,3-7,8-12,单价: 不认识的类型 单价 (可用: 金额, 重量, 校验)"_s;
    QTest::newRow("a value without its kind")
        << u"21,13,3-7,8-12,校验"_s << u"第 1 个格式 21,13,3-7,8-12,校验: 数值位置 8-12 后面缺少类型 (金额 或 重量)"_s;
    QTest::newRow("the same kind twice") << u"20,18,3-7,8-12,金额,13-17,金额"_s
                                         << u"第 1 个格式 20,18,3-7,8-12,金额,13-17,金额: 金额 给了两次"_s;
    QTest::newRow("the check digit not last")
        << u"21,13,3-7,校验,8-12,金额"_s << u"第 1 个格式 21,13,3-7,校验,8-12,金额: 校验 要写在最后"_s;
    // Positions 2-17 are 16 digits. Goods numbers are held as double, which keeps every whole
    // number of up to 15 digits exactly but not every one of 16.
    QTest::newRow("a number longer than a goods number keeps")
        << u"2,20,2-17,18-19,重量"_s << u"第 1 个格式 2,20,2-17,18-19,重量: 编号最多 15 位"_s;
    QTest::newRow("the second format is named by its place")
        << u"21,13,3-7,8-12,金额,校验;22,13,3-7,8-12,重 量"_s
        << u"第 2 个格式 22,13,3-7,8-12,重 量: 不认识的类型 重 量 (可用: 金额, 重量, 校验)"_s;
    // Every 13-digit code starting with 21 also starts with 2, so the earlier format would take
    // them all. The refusal depends on the order: the narrower prefix may come first with the
    // wider one after it.
    QTest::newRow("a format that an earlier one always takes first")
        << u"2,13,3-7,8-12,金额;21,13,3-7,8-12,重量"_s
        << u"第 2 个格式 21,13,3-7,8-12,重量 永远用不到: 第 1 个格式已经读取以 2 开头的 13 位条码"_s;
}

void ScaleLabelTest::wrongFormatsAreRefusedWithTheReason() {
    QFETCH(QString, description);
    QFETCH(QString, reason);
    try {
        parseScaleLabelFormats(description);
        // Reached only when nothing was thrown. QFAIL records the failure and leaves the function,
        // so the message comparison below runs only for a real Failure.
        QFAIL("the description was taken");
    } catch (const Failure& failure) {
        QCOMPARE(failure.message(), reason);
    }
}

void ScaleLabelTest::codesAreReadByTheFirstFormatTheyFit_data() {
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("number");
    QTest::addColumn<qint64>("cents"); // -1: none on the label
    QTest::addColumn<qint64>("grams");
    QTest::addColumn<int>("expectedCheckDigit"); // -1: the check digit is right
    // The order of joining fixes the expected format index in the rows below: 0 for price, 1 for
    // weight, 2 for 18 digits.
    const QString both = eanPrice + u';' + eanWeight + u';' + eighteen;
    QTest::newRow("a 13-digit price label")
        << both << u"2100123012343"_s << 0 << u"00123"_s << qint64(1234) << qint64(-1) << -1;
    QTest::newRow("a 13-digit weight label")
        << both << u"2200123012357"_s << 1 << u"00123"_s << qint64(-1) << qint64(1235) << -1;
    QTest::newRow("an 18-digit label with amount and weight")
        << both << u"200012301544012351"_s << 2 << u"00123"_s << qint64(1544) << qint64(1235) << -1;
    // A wrong check digit does not make the code unreadable: number and cents are still returned,
    // with the digit that would be right. The first twelve digits, weighted 1, 3, 1, 3 and so on,
    // add up to 37, and 3 more reach 40.
    QTest::newRow("a 13-digit price label with a wrong check digit")
        << both << u"2100123012345"_s << 0 << u"00123"_s << qint64(1234) << qint64(-1) << 3;
    QTest::newRow("an 18-digit label with a wrong check digit")
        << both << u"200012301544012350"_s << 2 << u"00123"_s << qint64(1544) << qint64(1235) << 1;
    QTest::newRow("a check digit of 0") << both << u"2100123000050"_s << 0 << u"00123"_s << qint64(5) << qint64(-1)
                                        << -1;
    // Neighbouring digits have different weights, so swapping them changes the sum: 2×3 + 3×1 = 9
    // becomes 3×3 + 2×1 = 11. The total goes from 37 to 39 and asks for a 1, but the label ends in
    // 3.
    QTest::newRow("two digits swapped are caught by the check digit")
        << both << u"2100132012343"_s << 0 << u"00132"_s << qint64(1234) << qint64(-1) << 1;
    QTest::newRow("without a check digit the last digits are not read")
        << unchecked << u"2012340050099"_s << 0 << u"01234"_s << qint64(500) << qint64(-1) << -1;
    // The prefix covers position 1 and the number starts at 3, so the 7 in position 2 is in no
    // part. It still counts in the check digit.
    QTest::newRow("the flag digit after a prefix 2 is any digit")
        << u"2,13,3-7,8-12,重量,校验"_s << u"2700123012352"_s << 0 << u"00123"_s << qint64(-1) << qint64(1235) << -1;
    QTest::newRow("an ordinary EAN-13 fits no format")
        << both << u"6901234567892"_s << -1 << QString() << qint64(-1) << qint64(-1) << -1;
    QTest::newRow("the prefix of a format with another length fits none")
        << both << u"210012301234"_s << -1 << QString() << qint64(-1) << qint64(-1) << -1;
    QTest::newRow("a code with a letter fits none")
        << both << u"210012301234X"_s << -1 << QString() << qint64(-1) << qint64(-1) << -1;
    QTest::newRow("without formats nothing is a label")
        << QString() << u"2100123012343"_s << -1 << QString() << qint64(-1) << qint64(-1) << -1;
}

void ScaleLabelTest::codesAreReadByTheFirstFormatTheyFit() {
    QFETCH(QString, description);
    QFETCH(QString, code);
    QFETCH(int, format);
    QFETCH(QString, number);
    QFETCH(qint64, cents);
    QFETCH(qint64, grams);
    QFETCH(int, expectedCheckDigit);
    const std::optional<ScaleLabel> label = readScaleLabel(parseScaleLabelFormats(description), code);
    QCOMPARE(label.has_value(), format >= 0);
    // A row that expects no label ends here; going on would dereference an empty optional.
    if (!label)
        return;
    QCOMPARE(label->format, format);
    QCOMPARE(label->number, number);
    QCOMPARE(label->cents.value_or(-1), cents);
    QCOMPARE(label->grams.value_or(-1), grams);
    QCOMPARE(label->checkDigitRight, expectedCheckDigit < 0);
    // The expected digit is compared only for labels whose check digit is wrong; the other rows
    // leave that field's value open.
    if (expectedCheckDigit >= 0)
        QCOMPARE(label->expectedCheckDigit, expectedCheckDigit);
}

void ScaleLabelTest::whyACodeFitsNoFormat_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("reason");
    // Each of the first three codes breaks one rule only: 11 digits with the right prefix, 13
    // digits with another prefix, and 13 characters after 21 with a hyphen among them. That way
    // the reason cannot depend on which rule is tested first.
    QTest::newRow("another length") << u"21001230123"_s << u"条码 11 位, 格式要 13 位"_s;
    QTest::newRow("another prefix") << u"6901234567892"_s << u"条码不以 21 开头"_s;
    QTest::newRow("not digits alone") << u"21-0123012343"_s << u"条码不全是数字"_s;
    QTest::newRow("a code that fits gives no reason") << u"2100123012343"_s << QString();
}

void ScaleLabelTest::whyACodeFitsNoFormat() {
    QFETCH(QString, code);
    QFETCH(QString, reason);
    QCOMPARE(whyNotThisFormat(parseScaleLabelFormats(eanPrice).first(), code), reason);
}

void ScaleLabelTest::theLineAmountIsTheLabelsOrWeightTimesPriceRoundedToTheCent_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<double>("pricePerKilogram");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("kilograms"); // -1: none on the label
    // 22 + PLU 00042 + grams + check digit.
    auto weighed = [](const char* grams) {
        // The grams must be given as five digits, so that the code is 12 digits long before its
        // check digit is added: 00250 gives 220004200250 and then 7.
        QString code = u"2200042"_s + QString::fromLatin1(grams);
        return code + QString::number(eanCheckDigit(code));
    };
    QTest::newRow("1.235 kg at 12.50 is 15.4375, rounded up to 15.44") << weighed("01235") << 12.5 << 15.44 << 1.235;
    // 2.98 has no exact binary form, so the product may come out a little under 0.745. Rounding
    // must still give 0.75 and not 0.74.
    QTest::newRow("0.250 kg at 2.98 is exactly half a cent, rounded away from zero")
        << weighed("00250") << 2.98 << 0.75 << 0.25;
    QTest::newRow("0.333 kg at 1.50 is 0.4995, rounded to 0.50") << weighed("00333") << 1.5 << 0.5 << 0.333;
    QTest::newRow("0.333 kg at 1.49 is 0.49617, rounded to 0.50") << weighed("00333") << 1.49 << 0.5 << 0.333;
    // QCOMPARE allows doubles a small relative difference, which is nothing at all at zero, so the
    // amount must be exactly 0.0 here.
    QTest::newRow("0.001 kg at 4.99 is less than half a cent: 0.00") << weighed("00001") << 4.99 << 0.0 << 0.001;
    QTest::newRow("0.005 kg at 1.00 is half a cent: 0.01") << weighed("00005") << 1.0 << 0.01 << 0.005;
    QTest::newRow("0.105 kg at 0.10 is 0.0105, rounded down to 0.01") << weighed("00105") << 0.1 << 0.01 << 0.105;
    QTest::newRow("99.999 kg at 88.88 is 8887.91") << weighed("99999") << 88.88 << 8887.91 << 99.999;
    QTest::newRow("a weight of 0 costs nothing") << weighed("00000") << 12.5 << 0.0 << 0.0;
    QTest::newRow("a price label's amount is the label's, whatever the price")
        << u"2100123012343"_s << 99.0 << 12.34 << -1.0;
    QTest::newRow("an 18-digit label's amount is the label's, beside its weight")
        << u"200012301544012351"_s << 1.0 << 15.44 << 1.235;
}

void ScaleLabelTest::theLineAmountIsTheLabelsOrWeightTimesPriceRoundedToTheCent() {
    QFETCH(QString, code);
    QFETCH(double, pricePerKilogram);
    QFETCH(double, amount);
    QFETCH(double, kilograms);
    const auto formats = parseScaleLabelFormats(eanPrice + u';' + eanWeight + u';' + eighteen);
    const std::optional<ScaleLabel> label = readScaleLabel(formats, code);
    QVERIFY(label);
    // Also shows that eanCheckDigit, which completed the weighed codes, agrees with the check made
    // while reading.
    QVERIFY(label->checkDigitRight);
    QCOMPARE(labelAmount(*label, pricePerKilogram), amount);
    QCOMPARE(labelKilograms(*label).value_or(-1), kilograms);
}

void ScaleLabelTest::theNumberPrefixGoesBeforeThePlusDigits_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<double>("goodsNumber");
    QTest::newRow("without a prefix the PLU is the goods number") << QString() << 123.0;
    QTest::newRow("the prefix goes before the PLU's digits with their zeros") << u"99"_s << 9900123.0;
    // The prefix is joined to the digits as text and then read as a number: 0 and 00123 give
    // 000123, which is 123.
    QTest::newRow("a prefix with leading zeros") << u"0"_s << 123.0;
    QTest::newRow("a prefix that makes 15 digits") << u"1234567890"_s << 123456789000123.0;
}

void ScaleLabelTest::theNumberPrefixGoesBeforeThePlusDigits() {
    QFETCH(QString, prefix);
    QFETCH(double, goodsNumber);
    const ScaleLabels labels(parseScaleLabelFormats(eanPrice), prefix);
    const std::optional<ScaleLabel> label = labels.read(u"2100123012343"_s);
    QVERIFY(label);
    QCOMPARE(labels.goodsNumber(*label), goodsNumber);
}

void ScaleLabelTest::configIniKeysAreReadWithoutWritingBack() {
    QTemporaryDir folder;
    const QString ini = folder.filePath(u"Config.ini"_s);
    const QByteArray without = gbk(u"[系统设置]\r\n数据库路径=D:\\店\\数据库.mdb\r\n"_s);
    writeFile(ini, without);
    // A Config.ini without the scale keys is no error: the settings come back empty and the file
    // keeps its bytes.
    QVERIFY(readScaleLabels(folder.path()).isEmpty());
    QCOMPARE(fileBytes(ini), without);

    // The keys are appended to the bytes already there, so they fall under the same section
    // heading as the database path.
    const QByteArray with = without + gbk(u"电子秤条码=21,13,3-7,8-12,金额,校验;22,13,3-7,8-12,重量,校验\r\n"
                                          u"电子秤编号前缀=99\r\n"_s);
    writeFile(ini, with);
    const ScaleLabels labels = readScaleLabels(folder.path());
    QCOMPARE(labels.formats().size(), 2);
    QCOMPARE(labels.numberPrefix(), u"99"_s);
    // The second format reads the number 00123 from this weight label, and the prefix 99 makes it
    // 9900123. This shows that both keys reach the same ScaleLabels.
    QCOMPARE(labels.goodsNumber(labels.read(u"2200123012357"_s).value()), 9900123.0);
    QCOMPARE(fileBytes(ini), with);
}

void ScaleLabelTest::wrongConfigIniValuesNameTheKey_data() {
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("message");
    QTest::newRow("a wrong format names 电子秤条码, its value and the reason")
        << u"电子秤条码=21,13,3-7,8-12,价格"_s
        << u"Config.ini 设置有误: 电子秤条码=21,13,3-7,8-12,价格 (第 1 个格式 21,13,3-7,8-12,价格: 不认识的类型 价格 "
           u"(可用: 金额, 重量, 校验))"_s;
    QTest::newRow("a prefix that is not digits names 电子秤编号前缀")
        << u"电子秤条码=21,13,3-7,8-12,金额\r\n电子秤编号前缀=P"_s
        << u"Config.ini 设置有误: 电子秤编号前缀=P (要是一位或几位数字)"_s;
    // Eleven prefix digits and the five of the number make 16, one more than allowed. Ten digits
    // still pass, as the prefix table shows.
    QTest::newRow("a prefix that makes goods numbers too long")
        << u"电子秤条码=21,13,3-7,8-12,金额\r\n电子秤编号前缀=12345678901"_s
        << u"Config.ini 设置有误: 电子秤编号前缀=12345678901 (加上第 1 个格式的 5 位编号超过 15 位)"_s;
    // Five formats of 35 bytes each: Config.ini gives the first 143 bytes, the first four whole.
    QTest::newRow("a value longer than Config.ini gives is refused, not taken cut")
        << u"电子秤条码="_s + QStringList(5, eighteen).join(u';')
        << u"Config.ini 设置有误: 电子秤条码="_s + QStringList(4, eighteen).join(u';') +
               u" (太长: Config.ini 的值最多读 142 字节)"_s;
}

void ScaleLabelTest::wrongConfigIniValuesNameTheKey() {
    QFETCH(QString, lines);
    QFETCH(QString, message);
    QTemporaryDir folder;
    // A row's lines are joined by CRLF and encoded as GBK along with the heading, so a row can set
    // one key or several.
    writeFile(folder.filePath(u"Config.ini"_s), gbk(u"[系统设置]\r\n"_s + lines + u"\r\n"_s));
    try {
        readScaleLabels(folder.path());
        QFAIL("the settings were taken");
    } catch (const Failure& failure) {
        QCOMPARE(failure.message(), message);
    }
}

// The tests need no window system, so a plain QCoreApplication is enough. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(ScaleLabelTest)
#include "tst_scalelabel.moc"
