// corvane-goods scale-test: the findings for each code, the exit status, and the help showing
// the formats Config.ini gives.
#include "goodsfile/goodscommand.h"
#include "store/store.h"
#include "support/textfiles.h"
#include "support/toolrun.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The order gives the numbers in the expected output: 第 1 个 is the price format, 第 2 个 the weight
// format and 第 3 个 the one with 18 digits.
const QString formats = u"21,13,3-7,8-12,金额,校验;22,13,3-7,8-12,重量,校验;20,18,3-7,8-12,金额,13-17,重量,校验"_s;

// A program folder with a shop database of two weighed articles and the scale's keys.
class ScaleShop {
public:
    // The settings are the lines below the section heading, without a final line break. The
    // default switches the extensions on; a test that passes its own text must include 扩展功能=1 if
    // it needs them.
    explicit ScaleShop(const QString& settings = u"扩展功能=1\r\n电子秤条码="_s + formats) {
        const QString database = m_dir.filePath(u"数据库.mdb"_s);
        Store::createEmpty(database);
        Store store;
        store.open(database);
        store.insertArticle({123, u"苹果"_s, 12.5});
        store.insertArticle({42, u"香蕉"_s, 2.98});
        // Found only through a number prefix: 99 before the label's 00077 gives 9900077. The other
        // two articles match the labels' own numbers, 00123 and 00042.
        store.insertArticle({9900077, u"散装大米"_s, 6.4});
        m_ini = gbk(u"[系统设置]\r\n"_s + settings + u"\r\n"_s);
        writeFile(iniPath(), m_ini);
    }
    QString folder() const { return m_dir.path(); }
    QString iniPath() const { return m_dir.filePath(u"Config.ini"_s); }
    // Compares the file with the bytes written by the constructor, so even a rewrite with the same
    // settings in another layout would show.
    bool iniUnchanged() const { return fileBytes(iniPath()) == m_ini; }

    // Runs the command inside the test process with the shop's folder as program folder, and hands
    // back its two output streams and exit status.
    ToolRun run(const QStringList& arguments) const {
        return runToolInProcess(
            [&](std::FILE* out, std::FILE* err) { return runGoodsCommand(arguments, folder(), out, err); });
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_ini;
};

} // namespace

class ScaleTestToolTest : public QObject {
    Q_OBJECT
private slots:
    void reportsWhatTheTillMakesOfEachCode_data();
    void reportsWhatTheTillMakesOfEachCode();
    void severalCodesAreEachReported();
    void theNumberPrefixIsShownInTheGoodsNumber();
    void withoutTheExtensionsItSaysTheTillReadsNoLabels();
    void refusesWithoutFormatsOrWithWrongOnes_data();
    void refusesWithoutFormatsOrWithWrongOnes();
    void helpShowsTheConfiguredFormats_data();
    void helpShowsTheConfiguredFormats();
};

void ScaleTestToolTest::reportsWhatTheTillMakesOfEachCode_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("status");
    QTest::newRow("a price label gives the label's amount")
        << u"2100123012343"_s
        << QStringList{u"2100123012343"_s, u"  格式: 第 1 个 21,13,3-7,8-12,金额,校验"_s,
                       u"  编号: 00123, 商品编号 123"_s, u"  商品: 苹果, 单价 12.50 元/千克"_s,
                       u"  金额: 12.34 元 (标签上的金额)"_s}
        << 0;
    QTest::newRow("a weight label gives weight times price, half a cent rounded up")
        << u"2200042002507"_s
        << QStringList{u"2200042002507"_s,
                       u"  格式: 第 2 个 22,13,3-7,8-12,重量,校验"_s,
                       u"  编号: 00042, 商品编号 42"_s,
                       u"  商品: 香蕉, 单价 2.98 元/千克"_s,
                       u"  重量: 0.250kg"_s,
                       u"  金额: 0.75 元 (重量 × 单价)"_s}
        << 0;
    // The label's 00075 and 0.250 kg × 2.98 both come to 0.75, so the words in brackets are what
    // shows that the amount was taken from the label.
    QTest::newRow("an 18-digit label gives its weight and its own amount")
        << u"200004200075002507"_s
        << QStringList{u"200004200075002507"_s,
                       u"  格式: 第 3 个 20,18,3-7,8-12,金额,13-17,重量,校验"_s,
                       u"  编号: 00042, 商品编号 42"_s,
                       u"  商品: 香蕉, 单价 2.98 元/千克"_s,
                       u"  重量: 0.250kg"_s,
                       u"  金额: 0.75 元 (标签上的金额)"_s}
        << 0;
    // The report ends at the check digit: no number, article or amount follows, although article
    // 123 exists.
    QTest::newRow("a wrong check digit is refused before the article is looked up")
        << u"2100123012340"_s
        << QStringList{u"2100123012340"_s, u"  格式: 第 1 个 21,13,3-7,8-12,金额,校验"_s,
                       u"  校验位错误: 最后一位是 0, 应为 3; 收银台拒收这张标签"_s}
        << 1;
    QTest::newRow("a PLU without an article")
        << u"2100999012348"_s
        << QStringList{u"2100999012348"_s, u"  格式: 第 1 个 21,13,3-7,8-12,金额,校验"_s,
                       u"  编号: 00999, 商品编号 999"_s, u"  商品: 此商品不存在!"_s}
        << 1;
    // The third format fails on both length and prefix, and the length is the reason given, so the
    // length is tested first.
    QTest::newRow("a code that fits no format says why for each")
        << u"6901234567892"_s
        << QStringList{u"6901234567892"_s, u"  不符合任何格式, 收银台按普通商品编号查找:"_s,
                       u"    第 1 个 21,13,3-7,8-12,金额,校验: 条码不以 21 开头"_s,
                       u"    第 2 个 22,13,3-7,8-12,重量,校验: 条码不以 22 开头"_s,
                       u"    第 3 个 20,18,3-7,8-12,金额,13-17,重量,校验: 条码 13 位, 格式要 18 位"_s}
        << 1;
}

void ScaleTestToolTest::reportsWhatTheTillMakesOfEachCode() {
    QFETCH(QString, code);
    QFETCH(QStringList, lines);
    QFETCH(int, status);
    const ScaleShop shop;
    const ToolRun run = shop.run({u"scale-test"_s, code});
    QCOMPARE(run.out, lines);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, status);
    QVERIFY(shop.iniUnchanged());
}

// One code that gives no line makes the status 1; the others are reported all the same.
void ScaleTestToolTest::severalCodesAreEachReported() {
    const ScaleShop shop;
    const ToolRun good = shop.run({u"scale-test"_s, u"2100123012343"_s, u"2200042002507"_s});
    QCOMPARE(good.status, 0);
    // The colon and blank in the filter matter: the format lines contain 金额 too, but followed by a
    // comma, so only the amounts are left.
    QCOMPARE(good.out.filter(u"金额: "_s),
             (QStringList{u"  金额: 12.34 元 (标签上的金额)"_s, u"  金额: 0.75 元 (重量 × 单价)"_s}));

    // The bad code comes first, so a run that stopped at it would lose the second code's amount.
    const ToolRun mixed = shop.run({u"scale-test"_s, u"2100123012340"_s, u"2200042002507"_s});
    QCOMPARE(mixed.status, 1);
    QCOMPARE(mixed.out.first(), u"2100123012340"_s);
    QVERIFY2(mixed.out.contains(u"  金额: 0.75 元 (重量 × 单价)"_s), qPrintable(mixed.out.join(u'\n')));
}

void ScaleTestToolTest::theNumberPrefixIsShownInTheGoodsNumber() {
    // The label weighs 01000 grams, exactly 1 kg, so the amount equals the price of 6.40 and any
    // mistake in the goods number shows in the article line.
    const ScaleShop shop(u"扩展功能=1\r\n电子秤条码=22,13,3-7,8-12,重量,校验\r\n电子秤编号前缀=99"_s);
    const ToolRun run = shop.run({u"scale-test"_s, u"2200077010003"_s});
    QCOMPARE(run.out, (QStringList{u"2200077010003"_s, u"  格式: 第 1 个 22,13,3-7,8-12,重量,校验"_s,
                                   u"  编号: 00077, 商品编号 9900077"_s, u"  商品: 散装大米, 单价 6.40 元/千克"_s,
                                   u"  重量: 1.000kg"_s, u"  金额: 6.40 元 (重量 × 单价)"_s}));
    QCOMPARE(run.status, 0);
}

void ScaleTestToolTest::withoutTheExtensionsItSaysTheTillReadsNoLabels() {
    // The formats are set but 扩展功能=1 is left out. The codes are still reported and the status
    // stays 0; the note about the till comes as the last line.
    const ScaleShop shop(u"电子秤条码="_s + formats);
    const ToolRun run = shop.run({u"scale-test"_s, u"2100123012343"_s});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out.first(), u"2100123012343"_s);
    QCOMPARE(run.out.last(),
             u"注意: Config.ini 中没有 扩展功能=1, 收银台现在不读电子秤标签, 把这些条码当作普通商品编号。"_s);
    QVERIFY(shop.iniUnchanged());
}

void ScaleTestToolTest::refusesWithoutFormatsOrWithWrongOnes_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("error");
    QTest::newRow("no formats in Config.ini")
        << u"商店名称=小店"_s << u"错误: Config.ini 中没有设置 电子秤条码 (格式见 corvane-goods --help)\n"_s;
    QTest::newRow("a wrong format names the key")
        << u"电子秤条码=21,13,3-7,8-14,金额"_s
        << u"错误: Config.ini 设置有误: 电子秤条码=21,13,3-7,8-14,金额 (第 1 个格式 21,13,3-7,8-14,金额: 金额位置 8-14 "
           u"超出长度 13)\n"_s;
}

void ScaleTestToolTest::refusesWithoutFormatsOrWithWrongOnes() {
    QFETCH(QString, settings);
    QFETCH(QString, error);
    const ScaleShop shop(settings);
    const ToolRun run = shop.run({u"scale-test"_s, u"2100123012343"_s});
    QCOMPARE(run.status, 1);
    // The settings are refused before anything is reported, so standard output stays empty,
    // without even the code's own line.
    QCOMPARE(run.out, QStringList());
    QCOMPARE(run.err, error);
    QVERIFY(shop.iniUnchanged());

    // A missing code is a usage error with status 2, while unusable settings give 1. These shops
    // have unusable settings and still get 2, so the arguments are checked first.
    const ToolRun noCode = shop.run({u"scale-test"_s});
    QCOMPARE(noCode.status, 2);
    QVERIFY2(noCode.err.contains(u"scale-test 后面要给出一个或几个条码"_s), qPrintable(noCode.err));
}

void ScaleTestToolTest::helpShowsTheConfiguredFormats_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QStringList>("formatLines");
    // The prefix 2 may follow 21 here because the narrower format comes first; in the reverse
    // order the second format would be refused as never used.
    QTest::newRow("each format with what it reads, and the number prefix")
        << u"电子秤条码=21,13,3-7,8-12,金额,校验;2,13,2-6,7-11,重量\r\n电子秤编号前缀=99"_s
        << QStringList{u"  1. 21,13,3-7,8-12,金额,校验"_s,
                       u"     13 位, 以 21 开头; 第 3-7 位编号, 第 8-12 位金额 (分); 第 13 位校验位"_s,
                       u"  2. 2,13,2-6,7-11,重量"_s,
                       u"     13 位, 以 2 开头; 第 2-6 位编号, 第 7-11 位重量 (克); 不校验"_s,
                       u"  电子秤编号前缀 99: 商品编号是 99 加上标签上的编号"_s};
    QTest::newRow("none set") << u"商店名称=小店"_s << QStringList{u"  (没有设置)"_s};
    // Help must work even when the settings are wrong, so the reason is printed in place of the
    // formats and the status stays 0.
    QTest::newRow("a wrong one shows why") << u"电子秤条码=21,13"_s
                                           << QStringList{u"  Config.ini 设置有误: 电子秤条码=21,13 (第 1 个格式 "
                                                          u"21,13: 要写成 前缀,长度,编号位置,数值位置,类型[,校验], "
                                                          u"如 21,13,3-7,8-12,金额,校验)"_s};
}

void ScaleTestToolTest::helpShowsTheConfiguredFormats() {
    QFETCH(QString, settings);
    QFETCH(QStringList, formatLines);
    const ScaleShop shop(settings);
    const ToolRun help = shop.run({u"--help"_s});
    QCOMPARE(help.status, 0);
    QCOMPARE(help.out.first(), u"用法:"_s);
    const qsizetype heading = help.out.indexOf(u"本店的电子秤条码 ("_s + shop.iniPath() + u"):"_s);
    // indexOf gives -1 for a missing heading, and index 0 is already taken by the usage line, so a
    // valid position is above 0.
    QVERIFY2(heading > 0, qPrintable(help.out.join(u'\n')));
    // Takes everything after the heading, so the shop's formats must be the last part of the help;
    // a line added below them would fail this comparison.
    QCOMPARE(help.out.mid(heading + 1), formatLines);
    QVERIFY(shop.iniUnchanged());
}

QTEST_GUILESS_MAIN(ScaleTestToolTest)
#include "tst_scaletest.moc"
