// The counter's corrections with the shop extensions on (扩展功能=1): quantities typed as
// N*number, the selected line's quantity and removal, holding and recalling a sale, and a
// sale left by an ended run kept as a held one. Without the key the till is the plain one.
#include "app/program.h"
#include "backup/backupfiles.h"
#include "core/amountdue.h"
#include "support/backgroundrun.h"
#include "support/counterdriving.h"
#include "support/modalwindow.h"
#include "support/testshop.h"
#include "support/textfiles.h"
#include "support/windowcontrols.h"
#include "terminal/counter.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// The goods box's answer to a number that has no article, expected by the row that types 6*99 into
// a shop holding just 7, 12 and 30.
const QString noArticle = QStringLiteral("此商品不存在!");

// 可乐 2.50, 面包 4.00 and 牛奶 3.00, and the extensions switched on.
void openShop(TestShop& shop, bool extensions = true) {
    // The three prices are exact in binary, so the totals worked out from them compare without
    // rounding: 2 × 2.5 + 4 + 3 is exactly 12.
    shop.addArticle(7, QStringLiteral("可乐"), 2.5);
    shop.addArticle(12, QStringLiteral("面包"), 4);
    shop.addArticle(30, QStringLiteral("牛奶"), 3);
    if (extensions) {
        // The key has to be in Config.ini before a Program is started on the shop, so the tests
        // call openShop first. A shop opened without extensions gets no open shift from here
        // either.
        shop.addConfigLine(QStringLiteral("扩展功能=1"));
        shop.addOpenShift();
    }
}

// Rows come in rowid order, which is the order the lines were entered, so an expected list checks
// the sequence as well as the quantities. Lines of other operators are left out; a test that cares
// about them asks again with their name.
QList<QVariantList> pendingLines(TestShop& shop, const QString& operatorName = QStringLiteral("Default")) {
    return shop.rows(QStringLiteral("SELECT 商品编号, 数量 FROM 临时 WHERE 操作员 = ? ORDER BY rowid"), {operatorName});
}

// Held sales of all operators are read, unlike the pending lines above. The remark is the fifth
// column, index 4, and is empty for a sale the cashier held by hand.
QList<QVariantList> heldSales(TestShop& shop) {
    return shop.rows(QStringLiteral("SELECT 挂单号, 时间, 操作员, 合计, 说明 FROM 挂单 ORDER BY 挂单号"));
}

// Each row is held sale, line number from 1, goods number and quantity, so {1, 2, 7, 2} is the
// second line of held sale 1: two 可乐.
QList<QVariantList> heldLines(TestShop& shop) {
    return shop.rows(QStringLiteral("SELECT 挂单号, 行号, 商品编号, 数量 FROM 挂单明细 ORDER BY 挂单号, 行号"));
}

// Each row pairs a held sale with the sale whose receipt it waits on. A held sale that waits on
// nothing has no row here.
QList<QVariantList> waitingHeldSales(TestShop& shop) {
    return shop.rows(QStringLiteral("SELECT 挂单号, 单号 FROM 挂单待定 ORDER BY 挂单号"));
}

// Sale 1 or the next: two 可乐 (5.00, less 1.00 off) of the operator, of the evening before,
// written as a run ended while printing its receipt left it.
int leaveSaleBeingPrinted(TestShop& shop, const QString& operatorName, const QString& jobReference = {}) {
    // The sale is written through a Store of its own on the shop's database, without a running
    // till. It has to happen before the Program starts, because the start-up is what finds the
    // sale and tries to decide it.
    Store store;
    store.open(shop.databasePath());
    SaleRecord sale;
    sale.time = QDateTime(QDate(2026, 1, 4), QTime(22, 0, 0));
    sale.dayKey = QStringLiteral("20260104");
    sale.operatorName = operatorName;
    // The amounts have to agree with each other and with the line below: 2 × 2.50 is 5 of goods,
    // less 1 off leaves 4 paid in cash. Those 4 are what a settlement later adds to the takings.
    sale.goodsTotal = 5;
    sale.discount = 1;
    sale.cash = 4;
    sale.lines = {{7, QStringLiteral("可乐"), 2, 2.5}};
    // An empty reference leaves the answer to the test printer's fateAnswer; a test for a printer
    // that keeps no record of its jobs passes a reference saying so.
    sale.jobReference = jobReference;
    // The number given to the sale is handed back so that the caller can check it is 1, the number
    // that the waiting rows and messages expect.
    return store.beginSale(sale);
}

// The sale's two 可乐 and its discount held waiting on it, as the start-up after that run held
// them while the print system could not say whether the receipt came out.
void holdWaitingOn(TestShop& shop, const QString& operatorName, int sale) {
    // Order matters: the lines and the discount must be pending before holdPendingSale, which
    // takes what the operator has pending at that moment. Any line meant for the next customer has
    // to be added after this helper has run.
    shop.addPendingLine(7, operatorName, 2);
    Store store;
    store.open(shop.databasePath());
    store.setPendingDiscount(operatorName, Discount{Discount::Kind::AmountOff, 1});
    // The total of 4 is 5.00 of goods less the 1.00 off, the same as the sale's cash. The last
    // argument ties the held sale to that sale. A failed QVERIFY returns from this helper alone,
    // though the running test is still marked as failed.
    QVERIFY(store.holdPendingSale(operatorName, QDateTime(QDate(2026, 1, 4), QTime(22, 1, 0)), 4, interruptedRemark(),
                                  sale));
}

} // namespace

// Each test builds its own TestShop and then one or more Programs on it, so no test depends on
// another's rows. The shop is declared first and therefore outlives the Program that uses its
// platform, clock, printer and dialogs. Slots ending in _data supply the rows that the slot of the
// same name fetches.
class CounterTest : public QObject {
    Q_OBJECT
private slots:
    void withoutTheKeyTheTillIsThePlainOne_data();
    void withoutTheKeyTheTillIsThePlainOne();
    void aWrongValueStopsStartUpNamingKeyAndValue_data();
    void aWrongValueStopsStartUpNamingKeyAndValue();
    void theMenuShowsItsFunctionKeysAndTheyWork();
    void quantitiesTypedBeforeTheNumber_data();
    void quantitiesTypedBeforeTheNumber();
    void theSelectedLinesQuantity_data();
    void theSelectedLinesQuantity();
    void removingTheSelectedLine_data();
    void removingTheSelectedLine();
    void withoutASelectedLineBothBeep();
    void theDeleteKeyInTheGoodsBoxEditsTheText();
    void holdingAndRecallingASale();
    void theChooserTakesTheRowChosenWithTheKeyboard_data();
    void theChooserTakesTheRowChosenWithTheKeyboard();
    void recallIsRefusedOverAPendingSale();
    void nothingToHoldOrRecall();
    void aRecalledSaleShowsItsArticlesAsTheyAreNow();
    void aSaleLeftByAnEndedRunIsHeldAtStartUp();
    void aSaleLeftUndecidedKeepsItsLinesWaitingOnIt_data();
    void aSaleLeftUndecidedKeepsItsLinesWaitingOnIt();
    void aHeldSaleWaitingOnASaleIsNotRecalled();
    void aHeldSaleFollowsTheDecisionOfItsSale_data();
    void aHeldSaleFollowsTheDecisionOfItsSale();
    void aHeldSaleThatCannotFollowLeavesItsSaleUndecided();
    void anOlderDatabaseGetsTheHeldSalesAfterACopy();
    void aDatabaseWithHalfTheHeldSalesRunsWithoutThem();
};

// Three ways of having the extensions off. The null string of the first row means that no line is
// written at all, which is different from a key with an empty value.
void CounterTest::withoutTheKeyTheTillIsThePlainOne_data() {
    QTest::addColumn<QString>("configLine");
    QTest::newRow("no 扩展功能 key") << QString();
    QTest::newRow("an empty 扩展功能") << QStringLiteral("扩展功能=");
    QTest::newRow("扩展功能=0") << QStringLiteral("扩展功能=0");
}

// The goods box refuses "*", no function key does anything, closing deletes the pending sale
// and Config.ini gains no key.
void CounterTest::withoutTheKeyTheTillIsThePlainOne() {
    QFETCH(QString, configLine);
    TestShop shop;
    // Opened without the extensions, so the rows below alone decide what Config.ini says about
    // them.
    openShop(shop, false);
    // 数据库路径, 商店名称 and 附言 given, so that the till has nothing to write back.
    if (!shop.onServer())
        shop.addConfigLine(QStringLiteral("数据库路径=") + shop.databasePath());
    shop.addConfigLine(QStringLiteral("商店名称=小店"));
    shop.addConfigLine(QStringLiteral("附言=谢谢"));
    if (!configLine.isEmpty())
        shop.addConfigLine(configLine);
    // Read after the last line is added and before the till starts, so that the comparison at the
    // end covers whatever the start, the run and the close might write.
    const QByteArray config = fileBytes(shop.iniPath());
    {
        // The block ends the Program before the database and Config.ini are looked at again, so
        // anything written on the way out is included.
        Program program(shop.platform, shop.folder());
        QVERIFY(program.start());
        Main& main = program.main();
        const TerminalControls ui(main);
        // Both the menu and its actions must be absent, since an action without a menu could still
        // answer to its shortcut.
        QVERIFY(!main.findChild<QMenu*>(QStringLiteral("收银")));
        QVERIFY(main.findChildren<QAction*>(QStringLiteral("数量")).isEmpty());
        // Typed key by key, because the refusal happens as the star is typed: it is dropped with
        // one beep while the digits stay, so 2*7 becomes 27.
        QTest::keyClicks(ui.Text1, QStringLiteral("2*7"));
        QCOMPARE(ui.Text1->text(), QStringLiteral("27"));
        QCOMPARE(shop.dialogs.beeps, 1);
        // One 可乐 is rung up so that the function keys and Delete below have a sale they could
        // change.
        enter(ui.Text1, QStringLiteral("7"));
        QVERIFY(QTest::qWaitForWindowActive(&main));
        for (Qt::Key key : {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5})
            QTest::keyClick(ui.Text1, key);
        // The row is selected so that Delete has a line to act on; without a selection the
        // unchanged sale would prove nothing.
        selectRow(ui.bg, 0);
        QTest::keyClick(ui.bg, Qt::Key_Delete);
        // Checked before closing, since the close deletes the pending sale: the keys must have
        // left the line, and afterwards it must be gone.
        QCOMPARE(pendingLines(shop), QList<QVariantList>({{7, 1}}));
        QVERIFY(shop.dialogs.shown.isEmpty());
        main.close();
    }
    QCOMPARE(pendingLines(shop), QList<QVariantList>());
    QCOMPARE(fileBytes(shop.iniPath()), config);
}

// The values are a number outside 0 and 1, a Latin word and a Chinese one. None may be taken as on
// or off.
void CounterTest::aWrongValueStopsStartUpNamingKeyAndValue_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("2") << QStringLiteral("2");
    QTest::newRow("yes") << QStringLiteral("yes");
    QTest::newRow("开") << QStringLiteral("开");
}

// The start fails with one message that repeats the key and the value as written and lists the
// values allowed. Exit status 1 is requested, the window stays hidden and Config.ini is left as it
// was, so the owner finds the entry named in the message.
void CounterTest::aWrongValueStopsStartUpNamingKeyAndValue() {
    QFETCH(QString, value);
    TestShop shop;
    shop.addConfigLine(QStringLiteral("扩展功能=") + value);
    const QByteArray config = fileBytes(shop.iniPath());
    Program program(shop.platform, shop.folder());
    QVERIFY(!program.start());
    QCOMPARE(shop.dialogs.messageTexts(),
             QStringList{QStringLiteral("Config.ini 设置有误: 扩展功能=") + value + QStringLiteral(" (可用: 0, 1)")});
    QCOMPARE(shop.exit.statuses, QList<int>{1});
    QVERIFY(!program.main().isVisible());
    QCOMPARE(fileBytes(shop.iniPath()), config);
}

// The entries show their keys in the menu, and each key reaches its entry from the goods box.
void CounterTest::theMenuShowsItsFunctionKeysAndTheyWork() {
    TestShop shop;
    openShop(shop);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    const TerminalControls ui(main);
    // Text and shortcut are read from the actions themselves, in menu order, so a changed key,
    // name or position each fails the comparison.
    QStringList keys;
    for (QAction* entry : control<QMenu>(main, "收银")->actions())
        keys << entry->text() + u' ' + entry->shortcut().toString();
    QCOMPARE(keys, QStringList({QStringLiteral("数量 F2"), QStringLiteral("删除行 F3"), QStringLiteral("挂单 F4"),
                                QStringLiteral("取单 F5"), QStringLiteral("退货 F6"), QStringLiteral("优惠 F7"),
                                QStringLiteral("存入 F8"), QStringLiteral("取出 F9"), QStringLiteral("交班 F11"),
                                QStringLiteral("开钱箱 F12")}));
    // Shortcuts are delivered to the active window, so the keys below would go nowhere if the test
    // ran ahead of the activation.
    QVERIFY(QTest::qWaitForWindowActive(&main));
    enter(ui.Text1, QStringLiteral("7"));
    QTest::keyClick(ui.Text1, Qt::Key_F4);
    QCOMPARE(pendingLines(shop), QList<QVariantList>());
    QCOMPARE(heldLines(shop), QList<QVariantList>({{1, 1, 7, 1}}));
    QList<QStringList> shown;
    QString title;
    // The answer is arranged before the key is sent, because the chooser is modal and the call
    // that opens it comes back only once it has been closed.
    answerChooser(&shown, &title, {Qt::Key_Return});
    QTest::keyClick(ui.Text1, Qt::Key_F5);
    QCOMPARE(title, QStringLiteral("取单"));
    QCOMPARE(pendingLines(shop), QList<QVariantList>({{7, 1}}));
    // A window manager gives the window back the keyboard when the chooser closes; offscreen
    // the test does.
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    // From here the keys are sent to the list, to show that the shortcuts work from there as well
    // as from the goods box.
    selectRow(ui.bg, 0);
    shop.dialogs.textAnswers = {QStringLiteral("4")};
    QTest::keyClick(ui.bg, Qt::Key_F2);
    QCOMPARE(pendingLines(shop), QList<QVariantList>({{7, 4}}));
    shop.dialogs.textAnswers = {QStringLiteral("1")};
    // The line now holds four 可乐, 4 × 2.50 = 10.00, and the answer 1 takes 1.00 off, which gives
    // the 9.00 shown.
    QTest::keyClick(ui.bg, Qt::Key_F7);
    QCOMPARE(ui.TotMoney->text(), QStringLiteral("9.00"));
    // F3 acts on the selected line, so the row is selected again after the discount rather than
    // relying on the selection made earlier.
    selectRow(ui.bg, 0);
    shop.dialogs.yesNoAnswers = {true};
    QTest::keyClick(ui.bg, Qt::Key_F3);
    QCOMPARE(pendingLines(shop), QList<QVariantList>());
    // The quantity box, the discount box and the question whether to delete have all been shown by
    // now, yet this list is empty: it holds messages and not boxes that ask for an answer.
    QCOMPARE(shop.dialogs.messageTexts(), QStringList());
}

// Each row gives the texts entered one after another, the pending lines they must leave and the
// messages they must raise. An empty message list stands for an accepted entry, and the test draws
// on that when it checks the goods box.
void CounterTest::quantitiesTypedBeforeTheNumber_data() {
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QList<QVariantList>>("lines");
    QTest::addColumn<QStringList>("messages");
    const QStringList none;
    const QStringList refused{quantityRefusedMessage(1)};
    QTest::newRow("6*7 adds six units") << QStringList{QStringLiteral("6*7")} << QList<QVariantList>{{7, 6}} << none;
    QTest::newRow("a number alone adds one unit")
        << QStringList{QStringLiteral("7")} << QList<QVariantList>{{7, 1}} << none;
    // 9999 and the refused 10000 further down stand on either side of the upper limit.
    QTest::newRow("9999 is the largest quantity")
        << QStringList{QStringLiteral("9999*7")} << QList<QVariantList>{{7, 9999}} << none;
    QTest::newRow("1*7 adds one unit") << QStringList{QStringLiteral("1*7")} << QList<QVariantList>{{7, 1}} << none;
    // 7 adds one unit and 6*7 adds six to the same line, giving 7 and not a second line; 2*12 then
    // opens a line of its own.
    QTest::newRow("a quantity counts the pending line up")
        << QStringList{QStringLiteral("7"), QStringLiteral("6*7"), QStringLiteral("2*12")}
        << QList<QVariantList>{{7, 7}, {12, 2}} << none;
    // The limit concerns the value and not the number of characters typed, so 06 counts as 6.
    QTest::newRow("a leading zero of the quantity is no digit more")
        << QStringList{QStringLiteral("06*7")} << QList<QVariantList>{{7, 6}} << none;
    QTest::newRow("0* is refused") << QStringList{QStringLiteral("0*7")} << QList<QVariantList>{} << refused;
    QTest::newRow("10000* is refused") << QStringList{QStringLiteral("10000*7")} << QList<QVariantList>{} << refused;
    QTest::newRow("* without a quantity is refused")
        << QStringList{QStringLiteral("*7")} << QList<QVariantList>{} << refused;
    // The whole entry is refused: the valid 6*7 at its start must not be rung up before the second
    // star is noticed.
    QTest::newRow("a second * is refused") << QStringList{QStringLiteral("6*7*")} << QList<QVariantList>{} << refused;
    QTest::newRow("two stars in a row are refused")
        << QStringList{QStringLiteral("6**7")} << QList<QVariantList>{} << refused;
    // This row and the next hold characters other than digits before the star. The quantity must
    // be refused as a whole and not cut down to the digits in it, such as 5 or 2.
    QTest::newRow("1.5* pasted is refused") << QStringList{QStringLiteral("1.5*7")} << QList<QVariantList>{} << refused;
    QTest::newRow("-2* pasted is refused") << QStringList{QStringLiteral("-2*7")} << QList<QVariantList>{} << refused;
    // 3*7 is accepted and the refused 0*7 after it must neither remove nor change that line,
    // although 0 would do so in the box for the selected line.
    QTest::newRow("a refused entry leaves the sale as it was")
        << QStringList{QStringLiteral("3*7"), QStringLiteral("0*7")} << QList<QVariantList>{{7, 3}} << refused;
    // The quantity is valid and the number is not, so the message is about the article and no line
    // is added.
    QTest::newRow("a quantity of a number without article says so")
        << QStringList{QStringLiteral("6*99")} << QList<QVariantList>{} << QStringList{noArticle};
}

void CounterTest::quantitiesTypedBeforeTheNumber() {
    QFETCH(QStringList, entries);
    QFETCH(QList<QVariantList>, lines);
    QFETCH(QStringList, messages);
    TestShop shop;
    openShop(shop);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    const TerminalControls ui(program.main());
    for (const QString& text : entries)
        enter(ui.Text1, text);
    QCOMPARE(pendingLines(shop), lines);
    QCOMPARE(shop.dialogs.messageTexts(), messages);
    // With the extensions on a refusal is a message and not a beep, unlike the plain till, which
    // beeps at the star itself.
    QCOMPARE(shop.dialogs.beeps, 0);
    double total = 0;
    // The total is worked out from the expected lines: 2.50 for 可乐 and 4.00 for anything else.
    // That holds while the rows use just 7 and 12; a row with 牛奶 would need its price added here.
    // Seven 可乐 and two 面包 make 17.50 + 8.00 = 25.50.
    for (const QVariantList& line : lines)
        total += line.at(1).toInt() * (line.at(0).toInt() == 7 ? 2.5 : 4);
    QCOMPARE(ui.TotMoney->text(), QString::number(total, 'f', 2));
    // A refused or unknown entry empties the box; an accepted one stays, selected, for the next scan.
    QCOMPARE(ui.Text1->text(), messages.isEmpty() ? entries.last() : QString());
    // One comparison serves both outcomes: an accepted entry is selected in full, so the next scan
    // replaces it, and an emptied box has an empty selection.
    QCOMPARE(ui.Text1->selectedText(), ui.Text1->text());
}

// Each row starts from one 可乐 and one 面包, 6.50 together, with the 面包 line selected. The answer
// goes into the quantity box; lines, message and total are what must be left afterwards.
void CounterTest::theSelectedLinesQuantity_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QList<QVariantList>>("lines");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("total");
    const QString refused = quantityRefusedMessage(0);
    // The answer replaces the quantity and is not added to it: 1 becomes 3 and not 4, so the total
    // is 2.50 + 3 × 4.00 = 14.50.
    QTest::newRow("3 sets the line to three")
        << QStringLiteral("3") << QList<QVariantList>{{7, 1}, {12, 3}} << QString() << QStringLiteral("14.50");
    // 9999 × 4.00 = 39996.00, and with the 可乐 it comes to 39998.50.
    QTest::newRow("9999 is the largest") << QStringLiteral("9999") << QList<QVariantList>{{7, 1}, {12, 9999}}
                                         << QString() << QStringLiteral("39998.50");
    // 0 removes the line without a further question, since the prompt itself says that 0 deletes
    // it. No message is expected.
    QTest::newRow("0 takes the line off")
        << QStringLiteral("0") << QList<QVariantList>{{7, 1}} << QString() << QStringLiteral("2.50");
    QTest::newRow("10000 is refused") << QStringLiteral("10000") << QList<QVariantList>{{7, 1}, {12, 1}} << refused
                                      << QStringLiteral("6.50");
    QTest::newRow("2.5 is refused") << QStringLiteral("2.5") << QList<QVariantList>{{7, 1}, {12, 1}} << refused
                                    << QStringLiteral("6.50");
    QTest::newRow("-1 is refused") << QStringLiteral("-1") << QList<QVariantList>{{7, 1}, {12, 1}} << refused
                                   << QStringLiteral("6.50");
    QTest::newRow("letters are refused") << QStringLiteral("三") << QList<QVariantList>{{7, 1}, {12, 1}} << refused
                                         << QStringLiteral("6.50");
    // A null answer stands for a cancelled box. It must pass without the refusal message, which is
    // kept for text that was actually given.
    QTest::newRow("a cancelled box changes nothing")
        << QString() << QList<QVariantList>{{7, 1}, {12, 1}} << QString() << QStringLiteral("6.50");
}

void CounterTest::theSelectedLinesQuantity() {
    QFETCH(QString, answer);
    QFETCH(QList<QVariantList>, lines);
    QFETCH(QString, message);
    QFETCH(QString, total);
    TestShop shop;
    openShop(shop);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    const TerminalControls ui(main);
    enter(ui.Text1, QStringLiteral("7"));
    enter(ui.Text1, QStringLiteral("12"));
    // Row 1 is the second line, 面包, so a change that hit the first line instead would show in the
    // lines and in the total.
    selectRow(ui.bg, 1);
    shop.dialogs.textAnswers = {answer};
    command(main, "数量")->trigger();
    // The prompt is the first dialog shown, and a refusal would follow it. It names the article,
    // so the cashier can see which line is about to change.
    QCOMPARE(shop.dialogs.shown.first().text, QStringLiteral("面包 的数量 (0 删除此行):"));
    QCOMPARE(shop.dialogs.shown.first().title, QStringLiteral("数量"));
    QCOMPARE(pendingLines(shop), lines);
    QCOMPARE(shop.dialogs.messageTexts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(ui.TotMoney->text(), total);
    QCOMPARE(ui.bg->topLevelItemCount(), lines.size());
    // The line worked on stays selected, or the one that took its place.
    QCOMPARE(ui.bg->selectedItems().size(), 1);
    // With two lines left the selection must still be on row 1. When 0 has removed that line just
    // one remains, and the selection must have moved to row 0. In both cases this is the last row.
    QCOMPARE(ui.bg->indexOfTopLevelItem(ui.bg->selectedItems().first()), int(lines.size()) - 1);
    QVERIFY(shop.exit.statuses.isEmpty());
}

// Both ways of removing a line, the menu entry and the Delete key on the list, are paired with
// both answers, so they must ask the same question and obey it alike.
void CounterTest::removingTheSelectedLine_data() {
    QTest::addColumn<bool>("byDeleteKey");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QList<QVariantList>>("lines");
    QTest::newRow("删除行 answered 是 takes the line off") << false << true << QList<QVariantList>{{7, 2}, {30, 1}};
    QTest::newRow("删除行 answered 否 leaves it") << false << false << QList<QVariantList>{{7, 2}, {12, 1}, {30, 1}};
    QTest::newRow("the Delete key on the list answered 是 takes the line off")
        << true << true << QList<QVariantList>{{7, 2}, {30, 1}};
    QTest::newRow("the Delete key on the list answered 否 leaves it")
        << true << false << QList<QVariantList>{{7, 2}, {12, 1}, {30, 1}};
}

// Only the selected line goes: the others, their quantities and the tender boxes stay.
void CounterTest::removingTheSelectedLine() {
    QFETCH(bool, byDeleteKey);
    QFETCH(bool, yes);
    QFETCH(QList<QVariantList>, lines);
    TestShop shop;
    openShop(shop);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    const TerminalControls ui(main);
    // Two 可乐, one 面包 and one 牛奶 come to 5.00 + 4.00 + 3.00 = 12.00. The line removed is the middle
    // one, so a wrong row would leave different lines behind.
    for (const char* scan : {"2*7", "12", "30"})
        enter(ui.Text1, QString::fromLatin1(scan));
    // An amount already typed as tendered; the check further down makes sure that removing a line
    // does not clear it.
    ui.Text2->setText(QStringLiteral("20"));
    QVERIFY(QTest::qWaitForWindowActive(&main));
    selectRow(ui.bg, 1);
    shop.dialogs.yesNoAnswers = {yes};
    if (byDeleteKey)
        QTest::keyClick(ui.bg, Qt::Key_Delete);
    else
        command(main, "删除行")->trigger();
    // One dialog in all: the question appears once, and no message follows either answer.
    QCOMPARE(shop.dialogs.shown.size(), 1);
    QCOMPARE(shop.dialogs.shown.first().text, QStringLiteral("删除 面包?"));
    QCOMPARE(shop.dialogs.shown.first().title, QStringLiteral("询问"));
    QCOMPARE(pendingLines(shop), lines);
    QCOMPARE(ui.TotMoney->text(), yes ? QStringLiteral("8.00") : QStringLiteral("12.00"));
    QCOMPARE(ui.bg->topLevelItemCount(), lines.size());
    QCOMPARE(ui.Text2->text(), QStringLiteral("20"));
    QCOMPARE(shop.dialogs.beeps, 0);
}

// Entering an article does not select its line, so a sale can be on the screen with nothing
// chosen. Both commands must then beep without opening a box, rather than fall back on the first
// or last line.
void CounterTest::withoutASelectedLineBothBeep() {
    TestShop shop;
    openShop(shop);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    const TerminalControls ui(main);
    enter(ui.Text1, QStringLiteral("7"));
    QVERIFY(ui.bg->selectedItems().isEmpty());
    command(main, "数量")->trigger();
    command(main, "删除行")->trigger();
    // One beep for each command; a single one would mean that one of them did something else or
    // stayed silent.
    QCOMPARE(shop.dialogs.beeps, 2);
    QVERIFY(shop.dialogs.shown.isEmpty());
    QCOMPARE(pendingLines(shop), QList<QVariantList>({{7, 1}}));
}

void CounterTest::theDeleteKeyInTheGoodsBoxEditsTheText() {
    TestShop shop;
    openShop(shop);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    const TerminalControls ui(main);
    enter(ui.Text1, QStringLiteral("7"));
    // A line is selected on purpose: Delete in the goods box must edit the text even when there is
    // a line it could remove.
    selectRow(ui.bg, 0);
    QVERIFY(QTest::qWaitForWindowActive(&main));
    ui.Text1->setFocus();
    ui.Text1->setText(QStringLiteral("123"));
    // Delete removes the character after the cursor, so from position 0 the text 123 becomes 23.
    // With the cursor at the end the key would change nothing and prove nothing.
    ui.Text1->setCursorPosition(0);
    QTest::keyClick(ui.Text1, Qt::Key_Delete);
    QCOMPARE(ui.Text1->text(), QStringLiteral("23"));
    QVERIFY(shop.dialogs.shown.isEmpty());
    QCOMPARE(pendingLines(shop), QList<QVariantList>({{7, 1}}));
}

// The held sale keeps the total shown and the lines in their order, and on recall its lines
// are the pending sale again and the held sale is gone.
void CounterTest::holdingAndRecallingASale() {
    TestShop shop;
    openShop(shop);
    // Another operator's pending line is there from the start and must not be swept into the held
    // sale, whose total would otherwise be 12.00 too high.
    shop.addPendingLine(30, QStringLiteral("Other"), 4);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    const TerminalControls ui(main);
    // The goods are entered out of numerical order, 12 before 7, so that both holding and
    // recalling are seen to keep the order of entry and not to sort by number.
    for (const char* scan : {"12", "2*7", "30"})
        enter(ui.Text1, QString::fromLatin1(scan));
    QCOMPARE(ui.TotMoney->text(), QStringLiteral("12.00"));
    command(main, "挂单")->trigger();
    QCOMPARE(ui.bg->topLevelItemCount(), 0);
    QCOMPARE(ui.TotMoney->text(), QStringLiteral("0.00"));
    // The keyboard is back in the goods box, so the next customer's goods can be scanned without a
    // click.
    QCOMPARE(main.focusWidget(), ui.Text1);
    QCOMPARE(pendingLines(shop), QList<QVariantList>());
    QCOMPARE(pendingLines(shop, QStringLiteral("Other")), QList<QVariantList>({{30, 4}}));
    // The time is that of the shop's test clock and the total is the 12.00 shown before holding.
    QCOMPARE(heldSales(shop), QList<QVariantList>({{1, QStringLiteral("2026-01-05 09:05:03"), QStringLiteral("Default"),
                                                    12.0, QString()}}));
    QCOMPARE(heldLines(shop), QList<QVariantList>({{1, 1, 12, 1}, {1, 2, 7, 2}, {1, 3, 30, 1}}));

    // The next customer's sale is held too, later.
    shop.clock.time = shop.clock.time.addSecs(65);
    // The clock was moved on by 65 seconds, so the second held sale reads 09:06:08 and the two can
    // be told apart in the chooser.
    enter(ui.Text1, QStringLiteral("7"));
    command(main, "挂单")->trigger();
    QList<QStringList> shown;
    QString title;
    answerChooser(&shown, &title, {Qt::Key_Return});
    command(main, "取单")->trigger();
    QCOMPARE(title, QStringLiteral("取单"));
    // The fourth column counts lines and not units: the first sale has four units on three lines
    // and shows 3. The oldest held sale comes first, so Return takes that one.
    QCOMPARE(shown,
             QList<QStringList>({{QStringLiteral("1"), QStringLiteral("2026-01-05 09:05:03"), QStringLiteral("Default"),
                                  QStringLiteral("3"), QStringLiteral("12.00"), QString()},
                                 {QStringLiteral("2"), QStringLiteral("2026-01-05 09:06:08"), QStringLiteral("Default"),
                                  QStringLiteral("1"), QStringLiteral("2.50"), QString()}}));
    QCOMPARE(pendingLines(shop), QList<QVariantList>({{12, 1}, {7, 2}, {30, 1}}));
    QCOMPARE(ui.TotMoney->text(), QStringLiteral("12.00"));
    QCOMPARE(listRows(ui.bg).first(), QStringList({QStringLiteral(" 12"), QStringLiteral("面包"), QStringLiteral("1"),
                                                   QStringLiteral("4.00"), QStringLiteral("4.00")}));
    QCOMPARE(heldSales(shop).size(), 1);
    // The held sale left behind keeps its number 2; recalling number 1 does not renumber the
    // others.
    QCOMPARE(heldLines(shop), QList<QVariantList>({{2, 1, 7, 1}}));
    QVERIFY(shop.dialogs.shown.isEmpty());

    // The recalled sale settles as any other.
    ui.Text2->setText(QStringLiteral("12"));
    // The tender of 12 covers the total exactly. The settlement must clear the pending lines and
    // book 12.00, which shows that recalled lines are complete enough to be sold.
    ui.Command1->click();
    QCOMPARE(pendingLines(shop), QList<QVariantList>());
    QCOMPARE(shop.rows(QStringLiteral("SELECT 销售额 FROM 业绩")), QList<QVariantList>({{12.0}}));
}

// Three sales are held, numbered 1 to 3 with one article each, so the recalled line tells which
// row was taken. stillHeld lists the numbers that must be left.
void CounterTest::theChooserTakesTheRowChosenWithTheKeyboard_data() {
    QTest::addColumn<QList<Qt::Key>>("keys");
    QTest::addColumn<QList<QVariantList>>("lines");
    QTest::addColumn<QList<int>>("stillHeld");
    QTest::newRow("Enter takes the first")
        << QList<Qt::Key>{Qt::Key_Return} << QList<QVariantList>{{7, 1}} << QList<int>{2, 3};
    QTest::newRow("Down, Enter takes the second")
        << QList<Qt::Key>{Qt::Key_Down, Qt::Key_Return} << QList<QVariantList>{{12, 1}} << QList<int>{1, 3};
    QTest::newRow("End, the keypad's Enter takes the last")
        << QList<Qt::Key>{Qt::Key_End, Qt::Key_Enter} << QList<QVariantList>{{30, 1}} << QList<int>{1, 2};
    // Down comes before Escape to show that moving the selection alone recalls nothing.
    QTest::newRow("Escape takes none") << QList<Qt::Key>{Qt::Key_Down, Qt::Key_Escape} << QList<QVariantList>{}
                                       << QList<int>{1, 2, 3};
}

void CounterTest::theChooserTakesTheRowChosenWithTheKeyboard() {
    QFETCH(QList<Qt::Key>, keys);
    QFETCH(QList<QVariantList>, lines);
    QFETCH(QList<int>, stillHeld);
    TestShop shop;
    openShop(shop);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    const TerminalControls ui(main);
    for (const char* scan : {"7", "12", "30"}) {
        enter(ui.Text1, QString::fromLatin1(scan));
        // Holding after each scan makes three sales of one line; a single hold after the loop
        // would make one sale of three lines.
        command(main, "挂单")->trigger();
    }
    QList<QStringList> shown;
    QString title;
    answerChooser(&shown, &title, keys);
    command(main, "取单")->trigger();
    QCOMPARE(shown.size(), 3);
    QCOMPARE(pendingLines(shop), lines);
    QList<int> held;
    for (const QVariantList& sale : heldSales(shop))
        held << sale.at(0).toInt();
    QCOMPARE(held, stillHeld);
}

// Recalling over a pending sale would mix the goods of two customers. The till refuses with a
// message before any chooser opens, and both the pending line and the held one stay as they were.
void CounterTest::recallIsRefusedOverAPendingSale() {
    TestShop shop;
    openShop(shop);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    const TerminalControls ui(main);
    enter(ui.Text1, QStringLiteral("7"));
    command(main, "挂单")->trigger();
    enter(ui.Text1, QStringLiteral("12"));
    command(main, "取单")->trigger();
    QCOMPARE(shop.dialogs.messageTexts(), QStringList{QStringLiteral("请先结算或挂单当前的销售!")});
    // No chooser may have been left open; nothing has been arranged to answer one in this test.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(pendingLines(shop), QList<QVariantList>({{12, 1}}));
    QCOMPARE(heldLines(shop), QList<QVariantList>({{1, 1, 7, 1}}));
}

// The two empty cases answer differently: holding without a sale just beeps, while recalling with
// nothing held gives a message. Neither may leave an empty held sale behind.
void CounterTest::nothingToHoldOrRecall() {
    TestShop shop;
    openShop(shop);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    command(main, "挂单")->trigger();
    QCOMPARE(shop.dialogs.beeps, 1);
    command(main, "取单")->trigger();
    QCOMPARE(shop.dialogs.messageTexts(), QStringList{QStringLiteral("没有挂单!")});
    QCOMPARE(heldSales(shop), QList<QVariantList>());
}

// A held sale keeps goods numbers and quantities only: its articles are looked up afresh.
void CounterTest::aRecalledSaleShowsItsArticlesAsTheyAreNow() {
    TestShop shop;
    openShop(shop);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    const TerminalControls ui(main);
    enter(ui.Text1, QStringLiteral("2*7"));
    enter(ui.Text1, QStringLiteral("12"));
    command(main, "挂单")->trigger();
    // Both changes are made while the sale is held: 可乐 goes from 2.50 to 3.00 and 面包 is deleted.
    shop.exec(QStringLiteral("UPDATE 商品 SET 单价 = 3 WHERE 商品编号 = 7"));
    shop.exec(QStringLiteral("DELETE FROM 商品 WHERE 商品编号 = 12"));
    QList<QStringList> shown;
    QString title;
    answerChooser(&shown, &title, {Qt::Key_Return});
    command(main, "取单")->trigger();
    // The chooser still shows the total stored when the sale was held, 2 × 2.50 + 4.00 = 9.00.
    // After the recall the till works it out from the present articles and gets 6.00.
    QCOMPARE(shown.first().at(4), QStringLiteral("9.00"));
    // The line of the deleted article is kept, with a placeholder name and a price of 0.00, so the
    // cashier sees that something is missing from the sale. It adds nothing: 2 × 3.00 + 0.00 =
    // 6.00.
    QCOMPARE(listRows(ui.bg),
             QList<QStringList>({{QStringLiteral(" 7"), QStringLiteral("可乐"), QStringLiteral("2"),
                                  QStringLiteral("3.00"), QStringLiteral("6.00")},
                                 {QStringLiteral(" 12"), QStringLiteral("(商品已删除)"), QStringLiteral("1"),
                                  QStringLiteral("0.00"), QStringLiteral("0.00")}}));
    QCOMPARE(ui.TotMoney->text(), QStringLiteral("6.00"));
}

// The lines of the operator left in 临时 are a customer's unpaid sale: the start-up holds
// them, marked 中断, and closing the window leaves a sale for the next start-up to hold.
// Held sales outlast every start and close; another operator's lines are not touched.
void CounterTest::aSaleLeftByAnEndedRunIsHeldAtStartUp() {
    TestShop shop;
    openShop(shop);
    // These lines play the part of an ended run: 3 × 2.50 + 4.00 = 11.50 is the total the start-up
    // must give the held sale.
    shop.addPendingLine(7, QStringLiteral("Default"), 3);
    shop.addPendingLine(12, QStringLiteral("Default"), 1);
    shop.addPendingLine(30, QStringLiteral("Other"), 2);
    {
        Program program(shop.platform, shop.folder());
        QVERIFY(program.start());
        const TerminalControls ui(program.main());
        // The window opens on an empty sale. The old lines are moved away and not shown, so the
        // next customer's goods cannot be added to them.
        QCOMPARE(ui.bg->topLevelItemCount(), 0);
        QCOMPARE(pendingLines(shop), QList<QVariantList>());
        QCOMPARE(heldSales(shop), QList<QVariantList>({{1, QStringLiteral("2026-01-05 09:05:03"),
                                                        QStringLiteral("Default"), 11.5, interruptedRemark()}}));
        QCOMPARE(heldLines(shop), QList<QVariantList>({{1, 1, 7, 3}, {1, 2, 12, 1}}));
        enter(ui.Text1, QStringLiteral("30"));
        // Closing with a sale on the screen keeps its line in 临时, whereas the plain till deletes
        // it. The line is left pending and becomes a held sale at the next start.
        program.main().close();
        QCOMPARE(pendingLines(shop), QList<QVariantList>({{30, 1}}));
    }
    QList<QStringList> shown;
    QString title;
    {
        Program program(shop.platform, shop.folder());
        QVERIFY(program.start());
        QCOMPARE(pendingLines(shop), QList<QVariantList>());
        // Escape closes the chooser without a recall, so both held sales are still there for the
        // checks after the block.
        answerChooser(&shown, &title, {Qt::Key_Escape});
        command(program.main(), "取单")->trigger();
        program.main().close();
    }
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0).at(5), interruptedRemark());
    // From the fourth column on: one line, 3.00 and the remark. A sale left by closing the window
    // is marked in the same way as one left by an ended run.
    QCOMPARE(shown.at(1).mid(3), QStringList({QStringLiteral("1"), QStringLiteral("3.00"), interruptedRemark()}));
    QCOMPARE(heldLines(shop), QList<QVariantList>({{1, 1, 7, 3}, {1, 2, 12, 1}, {2, 1, 30, 1}}));
    QCOMPARE(pendingLines(shop, QStringLiteral("Other")), QList<QVariantList>({{30, 2}}));
    QVERIFY(shop.dialogs.messageTexts().isEmpty());
}

// The sale being printed has two 可乐. quantity is what the operator has pending at the start, so 2
// matches the sale and 3 does not. held lists number and remark of the expected held sales, and
// waiting pairs a held sale with its sale.
void CounterTest::aSaleLeftUndecidedKeepsItsLinesWaitingOnIt_data() {
    QTest::addColumn<bool>("extensions");
    QTest::addColumn<bool>("waitingTableBroken");
    QTest::addColumn<bool>("alreadyWaitedOn");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QList<QVariantList>>("held");
    QTest::addColumn<QList<QVariantList>>("waiting");
    const QString remark = interruptedRemark();
    QTest::newRow("the lines of the sale left being printed wait on it")
        << true << false << false << 2.0 << QList<QVariantList>{{1, remark}} << QList<QVariantList>{{1, 1}};
    // Three 可乐 cannot be the sale's two, so they are held without being tied to it and can be
    // recalled at once.
    QTest::newRow("lines other than the sale's are an ordinary held sale")
        << true << false << false << 3.0 << QList<QVariantList>{{1, remark}} << QList<QVariantList>{};
    // Held sale 1 already accounts for the sale's goods. Two more 可乐 are therefore a new
    // customer's, and they become held sale 2, which waits on nothing.
    QTest::newRow("lines like those of a sale a held sale waits on are another customer's")
        << true << false << true << 2.0 << QList<QVariantList>{{1, remark}, {2, remark}} << QList<QVariantList>{{1, 1}};
    // Without a usable 挂单待定 the till cannot record that lines wait on a sale. Held as an ordinary
    // sale, they could be recalled and charged a second time if the receipt did come out, so they
    // are deleted instead.
    QTest::newRow("a database that cannot say whose they are deletes the sale's lines, as the plain till does")
        << true << true << false << 2.0 << QList<QVariantList>{} << QList<QVariantList>{};
    QTest::newRow("without the extensions the lines are deleted and nothing is held")
        << false << false << false << 2.0 << QList<QVariantList>{} << QList<QVariantList>{};
}

// The print system cannot say whether the receipt of a sale left being printed came out: the
// sale stays being printed, and the operator's lines, when they are that sale's, are held
// waiting on it.
void CounterTest::aSaleLeftUndecidedKeepsItsLinesWaitingOnIt() {
    QFETCH(bool, extensions);
    QFETCH(bool, waitingTableBroken);
    QFETCH(bool, alreadyWaitedOn);
    QFETCH(double, quantity);
    QFETCH(QList<QVariantList>, held);
    QFETCH(QList<QVariantList>, waiting);
    TestShop shop;
    openShop(shop, extensions);
    if (waitingTableBroken) {
        shop.exec(QStringLiteral("DROP TABLE 挂单待定"));
        // The table exists but lacks the 单号 column, so its presence alone is not enough for the
        // till to use it.
        shop.exec(QStringLiteral("CREATE TABLE 挂单待定 (挂单号 INTEGER)"));
    }
    QCOMPARE(leaveSaleBeingPrinted(shop, QStringLiteral("Default")), 1);
    // This must come before the next pending line is added: the helper holds whatever the operator
    // has pending and would take that line along.
    if (alreadyWaitedOn)
        holdWaitingOn(shop, QStringLiteral("Default"), 1);
    shop.addPendingLine(7, QStringLiteral("Default"), quantity);
    // Set before the start, because the start-up is when the print system is asked about the sale.
    shop.printer.fateAnswer = JobFate::Unknown;
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    QCOMPARE(shop.value(QStringLiteral("SELECT 状态 FROM 销售单")).toString(), QStringLiteral("打印中"));
    QCOMPARE(pendingLines(shop), QList<QVariantList>());
    QList<QVariantList> heldNow;
    // Number and remark are enough to tell the rows apart here, so the time and the total are left
    // out of the comparison.
    for (const QVariantList& sale : heldSales(shop))
        heldNow.append({sale.at(0), sale.at(4)});
    QCOMPARE(heldNow, held);
    // The broken table has no 单号 column to select, so the query is skipped for that row.
    if (!waitingTableBroken)
        QCOMPARE(waitingHeldSales(shop), waiting);
    QVERIFY(shop.dialogs.shown.isEmpty());
}

// Held sales are every till's: another till's sale left being printed, which only that till
// decides, keeps the held sale made of its lines from being rung up again meanwhile.
void CounterTest::aHeldSaleWaitingOnASaleIsNotRecalled() {
    TestShop shop;
    openShop(shop);
    // The sale belongs to Other while this till runs as Default, so its start-up leaves the sale
    // undecided and the held sale still waiting.
    QCOMPARE(leaveSaleBeingPrinted(shop, QStringLiteral("Other")), 1);
    holdWaitingOn(shop, QStringLiteral("Other"), 1);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    QList<QStringList> shown;
    QString title;
    answerChooser(&shown, &title, {Qt::Key_Return});
    command(program.main(), "取单")->trigger();
    // The row is shown and not hidden, with the number and state of the sale it waits on in the
    // remark. Its time and total come from the helper: 22:01 and 5.00 less 1.00.
    QCOMPARE(shown, QList<QStringList>(
                        {{QStringLiteral("1"), QStringLiteral("2026-01-04 22:01:00"), QStringLiteral("Other"),
                          QStringLiteral("1"), QStringLiteral("4.00"), QStringLiteral("中断 (销售单 1 打印中)")}}));
    // Return does choose the row, and the refusal then names the held sale, the sale and what
    // becomes of the goods once it is decided: deleted if settled, free to recall if dropped.
    QCOMPARE(shop.dialogs.messageTexts(),
             QStringList{QStringLiteral("挂单 1 是销售单 1 的商品, 销售单 1 的小票是否打印出来还没有确定 (打印中), "
                                        "现在不能取单!\n收银程序启动时确定销售单 1: 已结算则删除这张挂单, "
                                        "已作废则可以取单。")});
    QCOMPARE(pendingLines(shop), QList<QVariantList>());
    QCOMPARE(TerminalControls(program.main()).TotMoney->text(), QStringLiteral("0.00"));
    QCOMPARE(heldLines(shop), QList<QVariantList>({{1, 1, 7, 2}}));
    QCOMPARE(waitingHeldSales(shop), QList<QVariantList>({{1, 1}}));
    // Nor through the store, by a till that did not look first.
    Store store;
    store.open(shop.databasePath());
    // The rule is kept in the store as well as in the window. The call returns false and moves no
    // line, so a till working from an outdated list cannot ring the goods up either.
    QVERIFY(!store.recallHeldSale(1, QStringLiteral("Default")));
    QCOMPARE(pendingLines(shop), QList<QVariantList>());
    QCOMPARE(heldLines(shop), QList<QVariantList>({{1, 1, 7, 2}}));
}

// Each row gives what is known of the receipt and what must follow from it. A settled sale raises
// the day's takings from 100 to 104 by its 4 in cash; a dropped one leaves them at 100. The fate
// travels as an int and is turned back into a JobFate in the test.
void CounterTest::aHeldSaleFollowsTheDecisionOfItsSale_data() {
    QTest::addColumn<QString>("jobReference");
    QTest::addColumn<int>("fate");
    QTest::addColumn<bool>("cashierSaw");
    QTest::addColumn<QString>("state");
    QTest::addColumn<double>("takings");
    QTest::addColumn<QList<QVariantList>>("held");
    const QString cupsJob;
    const QString networkPrinter = LinePrinter::noRecordReference(QStringLiteral("tcp://192.168.1.50:9100"));
    const QString settled = QStringLiteral("已结算");
    const QString dropped = QStringLiteral("已作废");
    // Held sale 1 was the sale's two 可乐; the run after it left one 面包 of the next customer.
    const QList<QVariantList> paid{{2, 1, 12, 1}};
    const QList<QVariantList> unpaid{{1, 1, 7, 2}, {2, 1, 12, 1}};
    // cashierSaw is false here and the sale is settled all the same: when the print system knows
    // the outcome, its answer decides.
    QTest::newRow("a receipt found printed settles the sale, and its held lines go")
        << cupsJob << int(JobFate::Reached) << false << settled << 104.0 << paid;
    QTest::newRow("a receipt found lost drops the sale, and its held lines are an ordinary held sale")
        << cupsJob << int(JobFate::Lost) << false << dropped << 100.0 << unpaid;
    // With no record of the job the question goes to the cashier, so this row and the next differ
    // in nothing but the answer given.
    QTest::newRow("the cashier who saw the receipt settles the sale, and its held lines go")
        << networkPrinter << int(JobFate::NoRecord) << true << settled << 104.0 << paid;
    QTest::newRow("the cashier who saw no receipt drops the sale, and its held lines are an ordinary held sale")
        << networkPrinter << int(JobFate::NoRecord) << false << dropped << 100.0 << unpaid;
}

// The start-up that decides a sale deals with the held sale waiting on it in the same
// transaction, and leaves the pending lines of another customer to be held as ever.
void CounterTest::aHeldSaleFollowsTheDecisionOfItsSale() {
    QFETCH(QString, jobReference);
    QFETCH(int, fate);
    QFETCH(bool, cashierSaw);
    QFETCH(QString, state);
    QFETCH(double, takings);
    QFETCH(QList<QVariantList>, held);
    TestShop shop;
    openShop(shop);
    // Takings already booked on the sale's own day. The settlement has to add to this row and not
    // open one for the day the till is started.
    shop.addTakings(QStringLiteral("20260104"), 100);
    QCOMPARE(leaveSaleBeingPrinted(shop, QStringLiteral("Default"), jobReference), 1);
    holdWaitingOn(shop, QStringLiteral("Default"), 1);
    // Added after the held sale was made, so this 面包 belongs to the next customer. It is still
    // pending when the till starts and must become held sale 2 whichever way the first sale is
    // decided.
    shop.addPendingLine(12, QStringLiteral("Default"), 1);
    shop.printer.fateAnswer = JobFate(fate);
    shop.dialogs.yesNoAnswers = {cashierSaw};
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    QCOMPARE(shop.value(QStringLiteral("SELECT 状态 FROM 销售单")).toString(), state);
    QCOMPARE(shop.rows(QStringLiteral("SELECT 日期, 销售额 FROM 业绩")),
             QList<QVariantList>({{QStringLiteral("20260104"), takings}}));
    QCOMPARE(heldLines(shop), held);
    // Neither decision leaves anything waiting: the link goes with the held sale, or is removed to
    // make it an ordinary one.
    QCOMPARE(waitingHeldSales(shop), QList<QVariantList>());
    QCOMPARE(pendingLines(shop), QList<QVariantList>());
    // The discount was the sale's too.
    QCOMPARE(shop.rows(QStringLiteral("SELECT 挂单号, 金额 FROM 挂单优惠")),
             held.size() == 2 ? QList<QVariantList>({{1, 1.0}}) : QList<QVariantList>());

    // What is held is rung up as ever: the first held sale in the chooser.
    QList<QStringList> shown;
    QString title;
    answerChooser(&shown, &title, {Qt::Key_Return});
    command(program.main(), "取单")->trigger();
    // The first row of held is what Return recalls: two 可乐 after a dropped sale, one 面包 after a
    // settled one.
    QCOMPARE(pendingLines(shop), QList<QVariantList>({{held.first().at(2), held.first().at(3)}}));
}

// A held sale that cannot be deleted with its sale's settlement leaves both as they were: the
// takings, the journal and the held lines agree at the next start too.
void CounterTest::aHeldSaleThatCannotFollowLeavesItsSaleUndecided() {
    TestShop shop;
    openShop(shop);
    QCOMPARE(leaveSaleBeingPrinted(shop, QStringLiteral("Default")), 1);
    holdWaitingOn(shop, QStringLiteral("Default"), 1);
    // Deleting held lines is made to fail, while the answer below says that the receipt came out.
    // The start-up therefore tries to settle the sale and fails at the held lines.
    shop.refuse(QStringLiteral("DELETE"), QStringLiteral("挂单明细"));
    shop.printer.fateAnswer = JobFate::Reached;
    {
        Program program(shop.platform, shop.folder());
        // The start must fail rather than go on with half the work done. The sale stays 打印中 and no
        // takings are booked, so a later start finds the same state and can decide it again.
        QVERIFY(!program.start());
    }
    QCOMPARE(shop.exit.statuses, QList<int>{1});
    QCOMPARE(shop.value(QStringLiteral("SELECT 状态 FROM 销售单")).toString(), QStringLiteral("打印中"));
    // No row at all and not merely an unchanged sum: this shop had no takings, so a booking that
    // was not rolled back would show as one.
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 业绩")).toInt(), 0);
    QCOMPARE(heldLines(shop), QList<QVariantList>({{1, 1, 7, 2}}));
    QCOMPARE(waitingHeldSales(shop), QList<QVariantList>({{1, 1}}));
}

// The held sales' two tables are added to a database from before them as the journal was: a
// verified copy first, then both in one transaction; nothing else changes.
void CounterTest::anOlderDatabaseGetsTheHeldSalesAfterACopy() {
    TestShop shop;
    openShop(shop);
    shop.exec(QStringLiteral("DROP TABLE 挂单明细"));
    shop.exec(QStringLiteral("DROP TABLE 挂单"));
    // The pending line needs the new tables in the same start that adds them: finding it in held
    // sale 1 shows that they exist and work, without a second start.
    shop.addPendingLine(7, QStringLiteral("Default"), 2);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    QVERIFY(shop.dialogs.shown.isEmpty());
    QCOMPARE(heldLines(shop), QList<QVariantList>({{1, 1, 7, 2}}));
    // The copy is a file beside the database file, so there is nothing of the kind to look for
    // when the shop's data is on a server.
    if (!shop.onServer()) {
        // The start-up's check lays a snapshot of the file beside the copies while it runs.
        QTRY_COMPARE_WITH_TIMEOUT(program.backups().endedRuns(), 1, backgroundRunTimeout);
        const QStringList copies = QDir(backupFolderOf(shop.databasePath())).entryList(QDir::Files);
        // Exactly one copy is expected, from before the tables were added. If the count is wrong,
        // the names found are printed.
        QVERIFY2(copies.size() == 1, qPrintable(copies.join(u' ')));
        QVERIFY2(copies.first().startsWith(QStringLiteral("数据库-")), qPrintable(copies.first()));
    }
}

// One of the two tables is there and the other is not. The till does not add the missing one as it
// does when both are absent; it starts with a message and runs with held sales off.
void CounterTest::aDatabaseWithHalfTheHeldSalesRunsWithoutThem() {
    TestShop shop;
    openShop(shop);
    shop.exec(QStringLiteral("DROP TABLE 挂单明细"));
    shop.addPendingLine(7, QStringLiteral("Default"), 2);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    QCOMPARE(shop.dialogs.messageTexts(), QStringList{heldSalesOffMessage()});
    // Without a place to hold it, the start-up deletes the sale as the plain till does.
    QCOMPARE(pendingLines(shop), QList<QVariantList>());
    // Cleared so that the message expected below can come only from the command and not from the
    // start.
    shop.dialogs.clear();
    const TerminalControls ui(program.main());
    enter(ui.Text1, QStringLiteral("7"));
    // Holding is refused with the same message, and the pending line stays, so the cashier can
    // still settle the sale. The till goes on running, with no exit status requested.
    command(program.main(), "挂单")->trigger();
    QCOMPARE(shop.dialogs.messageTexts(), QStringList{heldSalesOffMessage()});
    QCOMPARE(pendingLines(shop), QList<QVariantList>({{7, 1}}));
    QVERIFY(shop.exit.statuses.isEmpty());
}

// QTEST_MAIN supplies the QApplication that the widgets need. The moc output is included after it
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(CounterTest)
#include "tst_counter.moc"
