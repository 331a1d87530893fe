// Weighed goods at the till with the shop extensions on: a scale label's code adds a line of
// its own beside the counted lines, and the list, the receipt, the journal, the takings, the
// sales tool and the held sales treat it as a line. Without the extensions a label is a goods
// number like any other.
#include "app/program.h"
#include "backup/backupfiles.h"
#include "core/money.h"
#include "core/printedtext.h"
#include "sales/salestool.h"
#include "store/store.h"
#include "support/backgroundrun.h"
#include "support/counterdriving.h"
#include "support/queryrows.h"
#include "support/testshop.h"
#include "support/textfiles.h"
#include "support/windowcontrols.h"
#include "terminal/counter.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// Semicolons separate the formats; each gives the leading digits, the code's length, the places of
// the PLU and then the places and kind of each value, counted from 1. In 2200123012357 places 3-7
// are 00123, PLU 123, places 8-12 are 01235, 1.235 kg, and 7 is the check digit.
const QString formats = u"21,13,3-7,8-12,金额,校验;22,13,3-7,8-12,重量,校验;20,18,3-7,8-12,金额,13-17,重量,校验"_s;

// The labels of the shop's scale: 苹果 is PLU 123, 香蕉 PLU 42; the last digit is the check digit.
const QString appleWeighed = u"2200123012357"_s;  // 1.235 kg
const QString applePriced = u"2100123012343"_s;   // 12.34 元
const QString apple18 = u"200012301550012352"_s;  // 15.50 元 for 1.235 kg
const QString bananaWeighed = u"2200042002507"_s; // 0.250 kg
const QString bananaPriced = u"2100042003330"_s;  // 3.33 元
// appleWeighed with its last digit changed from 7 to 0. The weighted sum of the first twelve
// digits is 43, so only 7 brings it to a multiple of ten.
const QString wrongCheckDigit = u"2200123012350"_s;
// The check digit is right here (the sum is 54, plus 6 makes 60), so the missing article is the
// only reason to refuse the label.
const QString withoutArticle = u"2200999010006"_s; // PLU 999

// 可乐 2.50 a piece, 苹果 12.50 and 香蕉 2.98 a kilogram, the extensions on with the scale's formats.
void openShop(TestShop& shop, const QString& scaleLines = u"电子秤条码="_s + formats, bool extensions = true) {
    shop.addArticle(7, u"可乐"_s, 2.5);
    shop.addArticle(123, u"苹果"_s, 12.5);
    shop.addArticle(42, u"香蕉"_s, 2.98);
    // Only the switch and the open shift depend on the extensions. The scale lines are written
    // either way, which lets a test show that they are ignored while the extensions are off.
    if (extensions) {
        shop.addConfigLine(u"扩展功能=1"_s);
        shop.addOpenShift();
    }
    // One argument can carry several Config.ini lines, separated by line feeds, as the row with
    // the number prefix does.
    for (const QString& line : scaleLines.split(u'\n', Qt::SkipEmptyParts))
        shop.addConfigLine(line);
}

// The weighed lines of the open sale, in their order, as texts like "123|Default|1.235|15.44". A
// label that carries only a price has NULL for its weight.
QStringList weighedLines(TestShop& shop) {
    return rowTexts(shop.rows(u"SELECT 商品编号, 操作员, 重量, 金额 FROM 称重临时 ORDER BY 行号"_s));
}

QStringList countedLines(TestShop& shop) {
    return rowTexts(shop.rows(u"SELECT 商品编号, 操作员, 数量 FROM 临时 ORDER BY rowid"_s));
}

// Pads by printed cells rather than characters, since a Chinese character is wider than a digit. A
// text that already fills the cells comes back unchanged.
QString padTo(const QString& text, int cells) {
    return text + QString(std::max(0, cells - textCells(text)), u' ');
}

// An item line of the receipt: quantity at column 10, price at 15, amount at 24. A weight
// reaches past column 14, so the price and the amount stand on the next line.
QStringList itemLines(const QString& name, const QString& quantity, double price, double amount) {
    const QString figures = padTo(moneyText(price), 9) + moneyText(amount);
    // The quantity has five cells, of which one stays blank before the price, so four characters
    // fit. "1" stays on the line; "1.235kg" has seven and sends the figures to a second line,
    // indented by 14 so that the price still starts at column 15.
    if (quantity.size() > 4)
        return {padTo(name, 9) + quantity, QString(14, u' ') + figures};
    return {padTo(name, 9) + padTo(quantity, 5) + figures};
}

// Cuts out the lines between the column heads and the next rule of 51 dashes. The search for the
// rule starts after the heads, so a rule higher up on the receipt does not end the items.
QStringList receiptItems(const QStringList& receipt) {
    const qsizetype first = receipt.indexOf(u"名称       数量  单价        小计"_s) + 1;
    const qsizetype end = receipt.indexOf(QString(51, u'-'), first);
    return receipt.mid(first, end - first);
}

struct ToolRun {
    int status = 0;
    QString out;
};

// Runs the sales tool inside the test, on the shop's folder and clock. What it prints goes to the
// printer passed in, and its error text is dropped, so callers judge a run by status and output.
ToolRun runSalesTool(TestShop& shop, RecordingPrinter& printer, const QStringList& arguments) {
    ToolRun run;
    QString err;
    QTextStream out(&run.out);
    QTextStream errors(&err);
    SalesTool tool{shop.folder(), printer, shop.clock, out, errors};
    run.status = tool.run(arguments);
    return run;
}

} // namespace

// Each test builds its own shop or databases, so none depends on what another left behind. Most
// drive the till through its controls and then read the tables directly, so that screen and
// database are checked apart from each other.
class WeighedTest : public QObject {
    Q_OBJECT
private slots:
    void labelsAddLinesOfTheirOwn_data();
    void labelsAddLinesOfTheirOwn();
    void labelsRefused_data();
    void labelsRefused();
    void receiptJournalAndTakingsAgreeToTheCent();
    void aHeldSaleKeepsItsWeighedLines();
    void aWeighedLineLeftByAnEndedRunIsHeld();
    void theSelectedWeighedLine();
    void withoutTheExtensionsALabelIsAGoodsNumber();
    void aWrongFormatStopsStartUpNamingTheKey();
    void anOlderDatabaseGetsTheWeighedTablesAfterACopy();
    void aDatabaseWithHalfTheWeighedTablesRunsWithoutThem();
    void aRestoreCarriesASalesWeighingsOver();
};

void WeighedTest::labelsAddLinesOfTheirOwn_data() {
    QTest::addColumn<QStringList>("scans");
    QTest::addColumn<QString>("scaleLines");
    // One list row is goods number, name, quantity, unit price and amount. The number is expected
    // with a leading space, as the list shows it.
    QTest::addColumn<QList<QStringList>>("rows");
    // Only the weighed lines are listed here; counted lines are kept in another table.
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("total");
    const QString shopFormats = u"电子秤条码="_s + formats;
    // 1.235 kg at 12.50 is 15.4375, rounded to 15.44; with two pieces at 2.50 the total is 20.44.
    // The two scans of 7 stand on either side of the label and still become one counted line.
    QTest::newRow("a weight label comes to weight times price, after the counted lines")
        << QStringList{u"7"_s, appleWeighed, u"7"_s} << shopFormats
        << QList<QStringList>{{u" 7"_s, u"可乐"_s, u"2"_s, u"2.50"_s, u"5.00"_s},
                              {u" 123"_s, u"苹果"_s, u"1.235kg"_s, u"12.50"_s, u"15.44"_s}}
        << QStringList{u"123|Default|1.235|15.44"_s} << u"20.44"_s;
    // Counted goods add up on one line, but equal labels must not: each stands for a bag of its
    // own with its own amount, 15.44 twice.
    QTest::newRow("two bags of apples are two lines")
        << QStringList{appleWeighed, appleWeighed} << shopFormats
        << QList<QStringList>{{u" 123"_s, u"苹果"_s, u"1.235kg"_s, u"12.50"_s, u"15.44"_s},
                              {u" 123"_s, u"苹果"_s, u"1.235kg"_s, u"12.50"_s, u"15.44"_s}}
        << QStringList{u"123|Default|1.235|15.44"_s, u"123|Default|1.235|15.44"_s} << u"30.88"_s;
    // The label's 12.34 is charged although the article's price is 12.50, and that price is still
    // shown. With no weight on the label the quantity reads 1 and NULL is stored.
    QTest::newRow("a price label comes to its own amount, one of it")
        << QStringList{applePriced} << shopFormats
        << QList<QStringList>{{u" 123"_s, u"苹果"_s, u"1"_s, u"12.50"_s, u"12.34"_s}}
        << QStringList{u"123|Default|NULL|12.34"_s} << u"12.34"_s;
    // Weight times price would give 15.44, but the amount printed on the label wins, so the line
    // comes to 15.50.
    QTest::newRow("an 18-digit label gives its weight and its own amount")
        << QStringList{apple18} << shopFormats
        << QList<QStringList>{{u" 123"_s, u"苹果"_s, u"1.235kg"_s, u"12.50"_s, u"15.50"_s}}
        << QStringList{u"123|Default|1.235|15.5"_s} << u"15.50"_s;
    // 0.745 has no exact binary value, so a plain rounding of the product could land on 0.74. The
    // amount has to be 0.75 on the screen and in the table alike.
    QTest::newRow("0.250 kg at 2.98 is 0.745, rounded up to the cent")
        << QStringList{bananaWeighed} << shopFormats
        << QList<QStringList>{{u" 42"_s, u"香蕉"_s, u"0.250kg"_s, u"2.98"_s, u"0.75"_s}}
        << QStringList{u"42|Default|0.25|0.75"_s} << u"0.75"_s;
    // The prefix 123 is put before all five PLU digits, leading zeros included: 123 and 00123 make
    // 12300123. At 10.00 a kilogram 1.235 kg comes to 12.35.
    QTest::newRow("the number prefix makes the PLU the goods number 12300123")
        << QStringList{appleWeighed} << shopFormats + u"\n电子秤编号前缀=123"_s
        << QList<QStringList>{{u" 12300123"_s, u"苹果秤"_s, u"1.235kg"_s, u"10.00"_s, u"12.35"_s}}
        << QStringList{u"12300123|Default|1.235|12.35"_s} << u"12.35"_s;
    QTest::newRow("an ordinary goods number beside the formats is counted up like any scan")
        << QStringList{u"7"_s, u"7"_s} << shopFormats
        << QList<QStringList>{{u" 7"_s, u"可乐"_s, u"2"_s, u"2.50"_s, u"5.00"_s}} << QStringList{} << u"5.00"_s;
}

void WeighedTest::labelsAddLinesOfTheirOwn() {
    QFETCH(QStringList, scans);
    QFETCH(QString, scaleLines);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QStringList, stored);
    QFETCH(QString, total);
    TestShop shop;
    openShop(shop, scaleLines);
    // Every row's shop has this article, but only the row with the number prefix reaches it.
    shop.addArticle(12300123, u"苹果秤"_s, 10);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    const TerminalControls ui(program.main());
    for (const QString& scan : scans)
        enter(ui.Text1, scan);
    QCOMPARE(listRows(ui.bg), rows);
    QCOMPARE(ui.TotMoney->text(), total);
    QCOMPARE(weighedLines(shop), stored);
    QCOMPARE(shop.dialogs.messageTexts(), QStringList());
    // The box keeps the code, selected, as after any scan.
    QCOMPARE(ui.Text1->selectedText(), scans.last());
}

void WeighedTest::labelsRefused_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("a wrong check digit has its own message") << wrongCheckDigit << scaleCheckDigitMessage();
    QTest::newRow("a PLU without article") << withoutArticle << u"此商品不存在!"_s;
    // "2*" asks for two of the next code. A label already fixes its own weight or amount, so the
    // input is refused as a whole instead of being added once or twice.
    QTest::newRow("a quantity before a label") << u"2*"_s + appleWeighed << weighedQuantityMessage();
}

// Nothing is added, the box is emptied and the sale stays as it was.
void WeighedTest::labelsRefused() {
    QFETCH(QString, typed);
    QFETCH(QString, message);
    TestShop shop;
    openShop(shop);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    const TerminalControls ui(program.main());
    // A line already in the sale shows that a refusal leaves it alone: afterwards 0.75 must still
    // be both the only line and the total.
    enter(ui.Text1, bananaWeighed);
    enter(ui.Text1, typed);
    QCOMPARE(shop.dialogs.messageTexts(), QStringList{message});
    QCOMPARE(shop.dialogs.shown.first().title, u"提示"_s);
    QCOMPARE(shop.dialogs.shown.first().icon, Dialogs::Icon::Critical);
    QCOMPARE(ui.Text1->text(), QString());
    QCOMPARE(weighedLines(shop), QStringList{u"42|Default|0.25|0.75"_s});
    QCOMPARE(countedLines(shop), QStringList());
    QCOMPARE(ui.TotMoney->text(), u"0.75"_s);
}

// One sale of counted and weighed lines: what the receipt prints, the journal keeps, the
// takings get, the reprint and the day's report show, all agree to the cent.
void WeighedTest::receiptJournalAndTakingsAgreeToTheCent() {
    TestShop shop;
    openShop(shop);
    {
        // The inner block ends the till before the tables are read and the sales tool opens the
        // same folder.
        Program program(shop.platform, shop.folder());
        QVERIFY(program.start());
        const TerminalControls ui(program.main());
        for (const QString& scan : {u"7"_s, appleWeighed, bananaPriced, bananaWeighed})
            enter(ui.Text1, scan);
        // 2.50 + 15.44 + 3.33 + 0.75 = 22.02, so 30 in cash leaves 7.98 in change.
        QCOMPARE(ui.TotMoney->text(), u"22.02"_s);
        ui.Text2->setText(u"30"_s);
        ui.Command1->click();
        QCOMPARE(shop.dialogs.messageTexts(), QStringList{u"请找零7.98元!"_s});
        QCOMPARE(ui.bg->topLevelItemCount(), 0);
    }
    QCOMPARE(weighedLines(shop), QStringList());
    QCOMPARE(shop.printer.documents.size(), 1);
    const QStringList receipt = shop.printer.lastDocumentLines();
    // The counted line comes first, then the labels in the order they were scanned. The two banana
    // lines show both layouts: a priced label fits on one line, a weight needs two.
    const QStringList items = itemLines(u"可乐"_s, u"1"_s, 2.5, 2.5) + itemLines(u"苹果"_s, u"1.235kg"_s, 12.5, 15.44) +
                              itemLines(u"香蕉"_s, u"1"_s, 2.98, 3.33) + itemLines(u"香蕉"_s, u"0.250kg"_s, 2.98, 0.75);
    QCOMPARE(receiptItems(receipt), items);
    QVERIFY(receipt.contains(u"合计: 22.02元"_s));
    QVERIFY(receipt.contains(u"找零: 7.98元"_s));

    QCOMPARE(
        rowTexts(shop.rows(u"SELECT 行号, 商品编号, 商品名, 数量, 单价 FROM 销售明细 WHERE 单号 = 1 ORDER BY 行号"_s)),
        (QStringList{u"1|7|可乐|1|2.5"_s, u"2|123|苹果|1.235|12.5"_s, u"3|42|香蕉|1|2.98"_s,
                     u"4|42|香蕉|0.25|2.98"_s}));
    QCOMPARE(rowTexts(shop.rows(u"SELECT 单号, 行号, 重量, 金额 FROM 销售称重 ORDER BY 行号"_s)),
             (QStringList{u"1|2|1.235|15.44"_s, u"1|3|NULL|3.33"_s, u"1|4|0.25|0.75"_s}));
    const double goodsTotal = shop.value(u"SELECT 合计 FROM 销售单 WHERE 单号 = 1"_s).toDouble();
    const double takings = shop.value(u"SELECT 销售额 FROM 业绩"_s).toDouble();
    QCOMPARE(moneyText(goodsTotal), u"22.02"_s);
    // The two doubles must be equal to the last bit, not just to the cent, so both have to come
    // from the same rounded amounts. A failure prints 17 digits, enough to tell any two doubles
    // apart.
    QVERIFY2(goodsTotal == takings, qPrintable(QString::number(takings, 'g', 17)));

    // A printer of its own keeps the reprint apart from the receipt the till printed.
    RecordingPrinter printer;
    // The reprint has only the journal to work from, so equal item lines prove that the weights
    // and the amounts charged were both kept.
    const ToolRun reprint = runSalesTool(shop, printer, {u"reprint"_s, u"1"_s});
    QCOMPARE(reprint.status, 0);
    QCOMPARE(receiptItems(printer.lastDocumentLines()), items);
    const ToolRun day = runSalesTool(shop, printer, {u"day"_s});
    QCOMPARE(day.status, 0);
    // An article sold by weight is summed in kilograms apart from its counted lines.
    auto article = [](const QString& name, const QString& quantity, const QString& amount) {
        // The quantity starts at cell 25 and the amount at cell 37. The outer padding counts name
        // and quantity together, so a longer quantity does not move the amount.
        return padTo(padTo(name, 24) + quantity, 36) + amount;
    };
    // The report holds other lines too, so each expected line is looked for on its own. The last
    // one is the tool's own finding that the takings match the journal.
    for (const QString& line :
         {u"商品合计: 22.02元"_s, article(u"苹果"_s, u"1.235kg"_s, u"15.44"_s), article(u"香蕉"_s, u"1"_s, u"3.33"_s),
          article(u"香蕉"_s, u"0.250kg"_s, u"0.75"_s), u"业绩: 22.02元, 与销售记录相符"_s})
        QVERIFY2(day.out.contains(line), qPrintable(line + u'\n' + day.out));
}

void WeighedTest::aHeldSaleKeepsItsWeighedLines() {
    TestShop shop;
    openShop(shop);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    const TerminalControls ui(main);
    for (const QString& scan : {appleWeighed, u"7"_s, applePriced})
        enter(ui.Text1, scan);
    // Kept to compare with the list after the sale is taken back: order, quantities and amounts
    // must all return unchanged.
    const QList<QStringList> before = listRows(ui.bg);
    command(main, "挂单")->trigger();
    QCOMPARE(ui.bg->topLevelItemCount(), 0);
    QCOMPARE(weighedLines(shop), QStringList());
    // The held labels are numbered 1 and 2 among themselves. The 可乐 scanned between them is a
    // counted line and does not appear here.
    QCOMPARE(rowTexts(shop.rows(u"SELECT 挂单号, 行号, 商品编号, 重量, 金额 FROM 挂单称重 ORDER BY 行号"_s)),
             (QStringList{u"1|1|123|1.235|15.44"_s, u"1|2|123|NULL|12.34"_s}));

    QList<QStringList> shown;
    QString title;
    // The answer is arranged first because trigger() returns only when the command is done, and
    // the chooser opens within it.
    answerChooser(&shown, &title, {Qt::Key_Return});
    command(main, "取单")->trigger();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().at(3), u"3"_s);     // lines
    // 15.44 + 2.50 + 12.34 = 30.28: the chooser counts and sums both kinds of line.
    QCOMPARE(shown.first().at(4), u"30.28"_s); // total
    QCOMPARE(listRows(ui.bg), before);
    // Taking the sale back has to empty the held rows, or the same bags could be sold a second
    // time.
    QCOMPARE(shop.value(u"SELECT count(*) FROM 挂单称重"_s).toInt(), 0);
    QCOMPARE(weighedLines(shop), (QStringList{u"123|Default|1.235|15.44"_s, u"123|Default|NULL|12.34"_s}));
}

void WeighedTest::aWeighedLineLeftByAnEndedRunIsHeld() {
    TestShop shop;
    openShop(shop);
    // Rows written straight into the tables stand for a till that ended in the middle of a sale.
    // They must be there before start(), which moves them to a held sale.
    shop.exec(u"INSERT INTO 称重临时 (商品编号, 操作员, 重量, 金额) VALUES (42, 'Default', 0.25, 0.75)"_s);
    shop.addPendingLine(7, u"Default"_s, 2);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    QCOMPARE(weighedLines(shop), QStringList());
    // Two pieces at 2.50 and the label's 0.75 make 5.75. Both kinds of line go into one held sale,
    // marked 中断.
    QCOMPARE(rowTexts(shop.rows(u"SELECT 合计, 说明 FROM 挂单"_s)), QStringList{u"5.75|中断"_s});
    QCOMPARE(rowTexts(shop.rows(u"SELECT 挂单号, 行号, 商品编号, 重量, 金额 FROM 挂单称重"_s)),
             QStringList{u"1|1|42|0.25|0.75"_s});
}

void WeighedTest::theSelectedWeighedLine() {
    TestShop shop;
    openShop(shop);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    const TerminalControls ui(main);
    for (const QString& scan : {u"7"_s, appleWeighed, bananaWeighed})
        enter(ui.Text1, scan);
    // Rows count from 0: the counted 可乐 is row 0, the apples row 1 and the bananas row 2.
    selectRow(ui.bg, 1);
    shop.dialogs.textAnswers = {u"3"_s};
    command(main, "数量")->trigger();
    QCOMPARE(shop.dialogs.messageTexts(), QStringList{weighedQuantityMessage()});
    // The prepared answer is still waiting, so the command refused the weighed line before asking
    // for a number.
    QCOMPARE(shop.dialogs.textAnswers, QStringList{u"3"_s});
    QCOMPARE(weighedLines(shop).size(), 2);

    // Drops the unused answer and the earlier message, so that the first dialog looked at below is
    // the question about deleting.
    shop.dialogs.clear();
    shop.dialogs.yesNoAnswers = {true};
    command(main, "删除行")->trigger();
    QCOMPARE(shop.dialogs.shown.first().text, u"删除 苹果?"_s);
    // Only the selected line goes; the other label and the counted line stay, and 2.50 + 0.75
    // leaves 3.25.
    QCOMPARE(weighedLines(shop), QStringList{u"42|Default|0.25|0.75"_s});
    QCOMPARE(countedLines(shop), QStringList{u"7|Default|1"_s});
    QCOMPARE(ui.TotMoney->text(), u"3.25"_s);
    // The row that took its place is selected: the banana's.
    QCOMPARE(ui.bg->currentItem()->text(1), u"香蕉"_s);
}

// A code of a label format without 扩展功能=1 is looked up as the goods number it reads as,
// and a wrong format is no message: the keys are the extensions'.
void WeighedTest::withoutTheExtensionsALabelIsAGoodsNumber() {
    TestShop shop;
    openShop(shop, u"电子秤条码=21,13,3-7"_s, false);
    // A goods number of 13 digits does not fit into 32 bits, so this also needs the whole lookup
    // to work with 64-bit numbers.
    shop.addArticle(2200123012357, u"店内码商品"_s, 1);
    // The bytes are compared again at the end: starting and selling must not rewrite the shop's
    // Config.ini, not even a key that is ignored.
    const QByteArray config = fileBytes(shop.iniPath());
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    const TerminalControls ui(program.main());
    enter(ui.Text1, appleWeighed);
    QCOMPARE(shop.dialogs.messageTexts(), QStringList());
    QCOMPARE(countedLines(shop), QStringList{u"2200123012357|Default|1"_s});
    QCOMPARE(weighedLines(shop), QStringList());
    QCOMPARE(fileBytes(shop.iniPath()), config);
}

void WeighedTest::aWrongFormatStopsStartUpNamingTheKey() {
    TestShop shop;
    // Each format is well formed by itself, but both claim 13-digit codes that start with 22. The
    // first would take every such code, so the second could never be used.
    openShop(shop, u"电子秤条码=22,13,3-7,8-12,重量,校验;22,13,3-7,8-12,金额"_s);
    const QByteArray config = fileBytes(shop.iniPath());
    Program program(shop.platform, shop.folder());
    // start() returns false and the exit status is 1. The message quotes the whole setting and
    // names the format at fault, so the shop can find it in the file.
    QVERIFY(!program.start());
    QCOMPARE(shop.dialogs.messageTexts(),
             QStringList{u"Config.ini 设置有误: 电子秤条码=22,13,3-7,8-12,重量,校验;22,13,3-7,8-12,金额 (第 2 个格式 "
                         u"22,13,3-7,8-12,金额 永远用不到: 第 1 个格式已经读取以 22 开头的 13 位条码)"_s});
    QCOMPARE(shop.exit.statuses, QList<int>{1});
    QCOMPARE(fileBytes(shop.iniPath()), config);
}

// The three tables are added to a database from before them as the journal was: after a
// verified copy of a file, in one transaction.
void WeighedTest::anOlderDatabaseGetsTheWeighedTablesAfterACopy() {
    TestShop shop;
    openShop(shop);
    // The shop's database already has the three tables, so they are dropped to make it look like
    // an older one. That has to happen before the till starts, since the start adds them.
    for (const char* table : {"称重临时", "挂单称重", "销售称重"})
        shop.exec(u"DROP TABLE "_s + QString::fromUtf8(table));
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    QCOMPARE(shop.dialogs.messageTexts(), QStringList());
    const TerminalControls ui(program.main());
    // A scan proves that the added tables can be used, not just that the start raised no message.
    enter(ui.Text1, appleWeighed);
    QCOMPARE(weighedLines(shop), QStringList{u"123|Default|1.235|15.44"_s});
    // A database on a server is no file that could be copied, so only the file case has a copy to
    // look for.
    if (!shop.onServer()) {
        // The start-up's check lays a snapshot of the file beside the copies while it runs.
        QTRY_COMPARE_WITH_TIMEOUT(program.backups().endedRuns(), 1, backgroundRunTimeout);
        // Exactly one copy may remain: the one made before the tables were added, named after the
        // database.
        const QStringList copies = QDir(backupFolderOf(shop.databasePath())).entryList(QDir::Files);
        QVERIFY2(copies.size() == 1, qPrintable(copies.join(u' ')));
        QVERIFY2(copies.first().startsWith(u"数据库-"_s), qPrintable(copies.first()));
    }
}

// A set of which a table is missing is not repaired on a guess: the till says so once and
// takes no labels; their codes are goods numbers.
void WeighedTest::aDatabaseWithHalfTheWeighedTablesRunsWithoutThem() {
    TestShop shop;
    openShop(shop);
    // With one table of three gone the others still exist, so the till must look for the whole set
    // before it takes a label.
    shop.exec(u"DROP TABLE 销售称重"_s);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    QCOMPARE(shop.dialogs.messageTexts(), QStringList{weighedLinesOffMessage()});
    shop.dialogs.clear();
    const TerminalControls ui(program.main());
    enter(ui.Text1, appleWeighed);
    // The code is now read as goods number 2200123012357, which this shop does not have. The
    // message is the ordinary one for an unknown article, and the till keeps running.
    QCOMPARE(shop.dialogs.messageTexts(), QStringList{u"此商品不存在!"_s});
    QCOMPARE(weighedLines(shop), QStringList());
    QVERIFY(shop.exit.statuses.isEmpty());
}

// A restore writes the sales made after its copy into the copy: a label's line keeps its
// weight and amount there, so its journal still adds up to what went into the takings.
void WeighedTest::aRestoreCarriesASalesWeighingsOver() {
    QTemporaryDir folder;
    const QString current = folder.filePath(u"现在.mdb"_s);
    const QString copy = folder.filePath(u"备份.mdb"_s);
    Store::createEmpty(current);
    Store::createEmpty(copy);
    SaleRecord sale;
    sale.time = QDateTime(QDate(2026, 1, 5), QTime(9, 0, 0));
    sale.timeText = u"2026-01-05 09:00:00"_s;
    sale.dayKey = u"20260105"_s;
    sale.operatorName = u"Default"_s;
    // A plain line has no Weighing. For a weight label the quantity repeats the weight; for a
    // priced label the quantity is 1, the weight is empty and only the amount 3.33 says what was
    // charged.
    sale.lines = {{7, u"可乐"_s, 2, 2.5},
                  {123, u"苹果"_s, 1.235, 12.5, Weighing{1.235, 15.44}},
                  {42, u"香蕉"_s, 1, 2.98, Weighing{std::nullopt, 3.33}}};
    // The total takes the charged amounts, 5 + 15.44 + 3.33 = 23.77, not quantity times price.
    sale.goodsTotal = 5 + 15.44 + 3.33;
    sale.cash = 30;
    sale.change = sale.cash - sale.goodsTotal;
    QList<SaleRecord> made;
    {
        Store store;
        store.open(current);
        store.settleSale(store.beginSale(sale), u"recorded/1"_s, QString());
        made = store.salesOfDays(sale.dayKey, sale.dayKey);
    }
    QCOMPARE(made.size(), 1);
    // Checked before anything is carried over, so that a weighing lost while reading the journal
    // is not mistaken for one lost in the restore.
    QCOMPARE(made.first().lines, sale.lines);
    Store restored;
    restored.open(copy);
    restored.carryOverSales(made);
    // The copy held no sales, so the sale is looked up there as number 1, and its lines must equal
    // the original ones, weighings included.
    QCOMPARE(restored.sale(1).value().lines, sale.lines);
    QCOMPARE(moneyText(restored.firstTakingsOf(sale.dayKey).value()), u"23.77"_s);
}

// The till's windows need a full QApplication, so this test cannot use the main function without a
// GUI.
QTEST_MAIN(WeighedTest)
#include "tst_weighed.moc"
