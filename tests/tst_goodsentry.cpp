/*
 * Drives the goods-number box of the running program with simulated keys, input-method events and
 * scanner bursts, and checks what the cashier sees against what the database stores. Each test
 * builds its own temporary shop, starts a program on it and finds the boxes, the list and the
 * total in the main window. The articles a test needs are added before the program starts. After
 * the keys are handled, a test compares the recorded beeps and messages, the text left in the box,
 * the lines in the table 临时 and the total. The tests with a _data partner run once for each row of
 * it, so no state passes from one row to the next.
 */
#include "app/program.h"
#include "support/testshop.h"
#include "support/windowcontrols.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

namespace {

// Expected word for word, both for a number that has no article and for a lookup that fails in the
// database.
const QString noArticle = QStringLiteral("此商品不存在!");

// The keys are delivered one at a time and handled before the next is sent, unlike those of
// postScan. The box is not cleared first: typed digits replace the old number only when it is
// selected. Empty digits send Enter alone.
void enter(QLineEdit* box, const QString& digits) {
    QTest::keyClicks(box, digits);
    QTest::keyClick(box, Qt::Key_Return);
}

// Reads the lines of every operator, not just the one at the till. The order by rowid puts lines
// in the order they were added, so comparing the lists also checks that order.
QList<QVariantList> pendingLines(TestShop& shop) {
    return shop.rows(QStringLiteral("SELECT 商品编号, 操作员, 数量 FROM 临时 ORDER BY rowid"));
}

// Builds one expected row in the column order that pendingLines selects. The number is a double
// because a 13-digit barcode does not fit in a 32-bit int, while a double holds it exactly.
QVariantList pending(double number, const char* operatorName, int quantity) {
    return {number, QString::fromLatin1(operatorName), quantity};
}

// Posts the key presses of a text and Enter at once, as a scanner types them: none is
// handled before the last has arrived.
void postScan(QWidget* box, const QString& digits) {
    // Digits only: digitValue gives -1 for another character, which would select the wrong key.
    // For '7' the key is Key_0 + 7, that is Key_7.
    for (QChar digit : digits) {
        const auto key = Qt::Key(Qt::Key_0 + digit.digitValue());
        // postEvent takes ownership of the event and deletes it after delivery, so it has to come
        // from new.
        QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, digit));
        QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, digit));
    }
    QCoreApplication::postEvent(box,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
    QCoreApplication::postEvent(
        box, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
}

} // namespace

// QTest calls the private slots as tests, and a slot whose name ends in _data fills the table for
// the test it is named after.
class GoodsEntryTest : public QObject {
    Q_OBJECT
private slots:
    void keyFiltersJudgeEachCharacter_data();
    void keyFiltersJudgeEachCharacter();
    void inputMethodTextNeverSlipsIn();
    void scans_data();
    void scans();
    void secondEnterCountsUpTheSameLine();
    void scannerBurstsAreNeitherLostNorDoubled();
    void theScannedLineIsInView();
    void failingDatabase_data();
    void failingDatabase();
};

// Each row types one key into a box holding "12" with the cursor between the digits, once
// into the goods-number box and once into the cash box.
void GoodsEntryTest::keyFiltersJudgeEachCharacter_data() {
    // The values of a row must follow this column order. The two cursor columns come last, so a
    // row ends with the goods cursor and then the tender cursor.
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("goodsBox");
    QTest::addColumn<int>("goodsBeeps");
    QTest::addColumn<QString>("tenderBox");
    QTest::addColumn<int>("tenderBeeps");
    QTest::addColumn<int>("goodsCursor");
    QTest::addColumn<int>("tenderCursor");
    const auto none = Qt::KeyboardModifiers(Qt::NoModifier);
    const QString box = QStringLiteral("12");
    // With the cursor after the 1, typing 5 turns "12" into "152" and leaves the cursor at 2.
    QTest::newRow("a digit passes both") << int(Qt::Key_5) << none << QStringLiteral("5") << QStringLiteral("152") << 0
                                         << QStringLiteral("152") << 0 << 2 << 2;
    QTest::newRow("a keypad digit passes both")
        << int(Qt::Key_7) << Qt::KeyboardModifiers(Qt::KeypadModifier) << QStringLiteral("7") << QStringLiteral("172")
        << 0 << QStringLiteral("172") << 0 << 2 << 2;
    // Backspace carries the text "\b", a control character, and must still pass: it removes the 1
    // and leaves "2" with the cursor at 0.
    QTest::newRow("Backspace passes both") << int(Qt::Key_Backspace) << none << QStringLiteral("\b")
                                           << QStringLiteral("2") << 0 << QStringLiteral("2") << 0 << 0 << 0;
    QTest::newRow("the decimal point beeps for goods, passes for tender")
        << int(Qt::Key_Period) << none << QStringLiteral(".") << box << 1 << QStringLiteral("1.2") << 0 << 1 << 2;
    QTest::newRow("a letter beeps in both")
        << int(Qt::Key_A) << none << QStringLiteral("a") << box << 1 << box << 1 << 1 << 1;
    QTest::newRow("the minus sign beeps in both")
        << int(Qt::Key_Minus) << none << QStringLiteral("-") << box << 1 << box << 1 << 1 << 1;
    QTest::newRow("a blank beeps in both")
        << int(Qt::Key_Space) << none << QStringLiteral(" ") << box << 1 << box << 1 << 1 << 1;
    QTest::newRow("the comma beeps in both")
        << int(Qt::Key_Comma) << none << QStringLiteral(",") << box << 1 << box << 1 << 1 << 1;
    // The test puts "34" on the clipboard, so a paste that got through would show as "1342"
    // instead of "12".
    QTest::newRow("Ctrl+V (22) pastes nothing and beeps in both")
        << int(Qt::Key_V) << Qt::KeyboardModifiers(Qt::ControlModifier) << QStringLiteral("v") << box << 1 << box << 1
        << 1 << 1;
    QTest::newRow("Escape (27) beeps in both")
        << int(Qt::Key_Escape) << none << QStringLiteral("\x1b") << box << 1 << box << 1 << 1 << 1;
    // No Qt key stands for the character, so only the text of the event can tell the filter what
    // was typed.
    QTest::newRow("a Chinese character beeps in both")
        << int(Qt::Key_unknown) << none << QStringLiteral("数") << box << 1 << box << 1 << 1 << 1;
    // Delete has no text to judge. It removes the 2 to the right of the cursor, which stays at 1,
    // and must not beep.
    QTest::newRow("Delete types nothing and deletes")
        << int(Qt::Key_Delete) << none << QString() << QStringLiteral("1") << 0 << QStringLiteral("1") << 0 << 1 << 1;
    QTest::newRow("Left moves the cursor") << int(Qt::Key_Left) << none << QString() << box << 0 << box << 0 << 0 << 0;
    QTest::newRow("Right moves the cursor")
        << int(Qt::Key_Right) << none << QString() << box << 0 << box << 0 << 2 << 2;
    QTest::newRow("Home moves the cursor") << int(Qt::Key_Home) << none << QString() << box << 0 << box << 0 << 0 << 0;
    QTest::newRow("End moves the cursor") << int(Qt::Key_End) << none << QString() << box << 0 << box << 0 << 2 << 2;
}

void GoodsEntryTest::keyFiltersJudgeEachCharacter() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, text);
    QFETCH(QString, goodsBox);
    QFETCH(int, goodsBeeps);
    QFETCH(QString, tenderBox);
    QFETCH(int, tenderBeeps);
    QFETCH(int, goodsCursor);
    QFETCH(int, tenderCursor);
    TestShop shop;
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    QApplication::clipboard()->setText(QStringLiteral("34"));
    Main& main = program.main();
    const TerminalControls ui(main);
    // Pairs each box with its own expectations, so that one program serves both halves of a row.
    const struct {
        QLineEdit* box;
        QString expected;
        int beeps;
        int cursor;
    } cases[] = {{ui.Text1, goodsBox, goodsBeeps, goodsCursor}, {ui.Text2, tenderBox, tenderBeeps, tenderCursor}};
    for (const auto& c : cases) {
        // The recorder counts on until it is cleared. Without this, a beep from the goods box
        // would be counted again for the cash box.
        shop.dialogs.clear();
        // setText moves the cursor to the end, so the position between the digits has to be set
        // after it.
        c.box->setText(QStringLiteral("12"));
        c.box->setCursorPosition(1);
        c.box->setFocus();
        // The text is passed apart from the key, which lets a row send a pair that no plain key
        // click would produce, such as the unknown key with a Chinese character.
        QTest::sendKeyEvent(QTest::Click, c.box, Qt::Key(key), text, modifiers);
        QCOMPARE(c.box->text(), c.expected);
        QCOMPARE(shop.dialogs.beeps, c.beeps);
        QCOMPARE(c.box->cursorPosition(), c.cursor);
        QVERIFY(shop.dialogs.shown.isEmpty());
    }
}

// A Pinyin input method gets no keys of the four boxes, and text it commits all the same is
// judged like typed characters.
void GoodsEntryTest::inputMethodTextNeverSlipsIn() {
    TestShop shop;
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    const TerminalControls ui(main);
    for (QLineEdit* box : {ui.Text1, ui.Text2, ui.Text3, ui.Text4}) {
        QVERIFY(!box->testAttribute(Qt::WA_InputMethodEnabled));
        shop.dialogs.clear();
        box->setText(QStringLiteral("1"));
        // Text still being composed is not part of the box's content, so text() must go on
        // returning "1".
        QInputMethodEvent composing(QStringLiteral("shu"), {});
        QCoreApplication::sendEvent(box, &composing);
        QCOMPARE(box->text(), QStringLiteral("1"));
        QInputMethodEvent chinese;
        chinese.setCommitString(QStringLiteral("数"));
        QCoreApplication::sendEvent(box, &chinese);
        QCOMPARE(box->text(), QStringLiteral("1"));
        QCOMPARE(shop.dialogs.beeps, 1);
        QInputMethodEvent digits;
        // The digits are appended to the "1" and give "123". The beep count stays at the one beep
        // caused by the Chinese character, since the recorder is cleared only once per box.
        digits.setCommitString(QStringLiteral("23"));
        QCoreApplication::sendEvent(box, &digits);
        QCOMPARE(box->text(), QStringLiteral("123"));
        QCOMPARE(shop.dialogs.beeps, 1);
    }
}

void GoodsEntryTest::scans_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("boxAfter");
    QTest::addColumn<QList<QVariantList>>("pendingAfter");
    QTest::addColumn<QString>("total");
    // The test stores this line for another operator beforehand. It must come through each scan
    // unchanged and stay out of the total.
    const QList<QVariantList> otherOnly{pending(7, "Other", 2)};
    // One unit at 4 gives 4.00. Counting the other operator's two units at 2.5 as well would give
    // 9.00.
    QTest::newRow("a known number adds one line of quantity 1")
        << QStringLiteral("12") << QStringList() << QStringLiteral("12")
        << QList<QVariantList>{pending(7, "Other", 2), pending(12, "Default", 1)} << QStringLiteral("4.00");
    // Leading zeros do not matter for the lookup, but the box keeps them as typed. Raising the
    // other operator's line to 3 would be wrong.
    QTest::newRow("007 finds article 7 and adds a line of its own beside the other operator's")
        << QStringLiteral("007") << QStringList() << QStringLiteral("007")
        << QList<QVariantList>{pending(7, "Other", 2), pending(7, "Default", 1)} << QStringLiteral("2.50");
    QTest::newRow("an unknown number shows the message and empties the box")
        << QStringLiteral("99") << QStringList{noArticle} << QString() << otherOnly << QStringLiteral("0.00");
    QTest::newRow("an empty box looks up 0, which is unknown")
        << QString() << QStringList{noArticle} << QString() << otherOnly << QStringLiteral("0.00");
    QTest::newRow("a 13-digit barcode is a goods number")
        << QStringLiteral("6901234567892") << QStringList() << QStringLiteral("6901234567892")
        << QList<QVariantList>{pending(7, "Other", 2), pending(6901234567892, "Default", 1)} << QStringLiteral("3.50");
}

void GoodsEntryTest::scans() {
    QFETCH(QString, typed);
    QFETCH(QStringList, messages);
    QFETCH(QString, boxAfter);
    QFETCH(QList<QVariantList>, pendingAfter);
    QFETCH(QString, total);
    TestShop shop;
    shop.addArticle(7, QStringLiteral("可乐"), 2.5);
    shop.addArticle(12, QStringLiteral("面包"), 4);
    shop.addArticle(6901234567892, QStringLiteral("矿泉水"), 3.5);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    shop.addPendingLine(7, QStringLiteral("Other"), 2);
    Main& main = program.main();
    const TerminalControls ui(main);
    ui.Text1->setFocus();

    enter(ui.Text1, typed);

    QCOMPARE(shop.dialogs.messageTexts(), messages);
    // Checks the look of the message boxes that were shown; a row without messages skips the loop.
    for (const RecordingDialogs::Shown& box : shop.dialogs.shown) {
        QCOMPARE(box.title, QStringLiteral("提示"));
        QCOMPARE(box.icon, Dialogs::Icon::Critical);
    }
    QCOMPARE(ui.Text1->text(), boxAfter);
    // Equal to the whole text, so the number is fully selected and the next scan overwrites it.
    // For an emptied box both strings are empty.
    QCOMPARE(ui.Text1->selectedText(), boxAfter);
    QCOMPARE(pendingLines(shop), pendingAfter);
    QCOMPARE(ui.TotMoney->text(), total);
    // The list shows only the current operator's line: after a successful scan the table holds two
    // lines and the list one.
    QCOMPARE(ui.bg->topLevelItemCount(), messages.isEmpty() && total != QStringLiteral("0.00") ? 1 : 0);
    QCOMPARE(shop.dialogs.beeps, 0);
    QVERIFY(shop.exit.statuses.isEmpty());
}

// The box keeps the number, selected: Enter again adds a unit, the next scan replaces it.
void GoodsEntryTest::secondEnterCountsUpTheSameLine() {
    TestShop shop;
    shop.addArticle(7, QStringLiteral("可乐"), 2.5);
    shop.addArticle(12, QStringLiteral("面包"), 4);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    const TerminalControls ui(main);
    enter(ui.Text1, QStringLiteral("7"));
    // Enter without new digits: the number kept in the box is entered a second time, so 2 units at
    // 2.5 make 5.00.
    QTest::keyClick(ui.Text1, Qt::Key_Return);
    QCOMPARE(pendingLines(shop), QList<QVariantList>({pending(7, "Default", 2)}));
    QCOMPARE(ui.bg->topLevelItem(0)->text(2), QStringLiteral("2"));
    QCOMPARE(ui.TotMoney->text(), QStringLiteral("5.00"));
    // The digits replace the selected 7. Without the selection the box would read "712" and the
    // lookup would be for another article.
    enter(ui.Text1, QStringLiteral("12"));
    QCOMPARE(ui.Text1->text(), QStringLiteral("12"));
    QCOMPARE(pendingLines(shop), QList<QVariantList>({pending(7, "Default", 2), pending(12, "Default", 1)}));
    QCOMPARE(ui.TotMoney->text(), QStringLiteral("9.00"));
    // Waits instead of comparing at once, because focus can reach the box only after further
    // events have been handled.
    QTRY_COMPARE(QApplication::focusWidget(), ui.Text1);
}

void GoodsEntryTest::scannerBurstsAreNeitherLostNorDoubled() {
    TestShop shop;
    shop.addArticle(6901234567892, QStringLiteral("矿泉水"), 3.5);
    shop.addArticle(6901234567809, QStringLiteral("饼干"), 6);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    const TerminalControls ui(main);
    ui.Text1->setFocus();
    // The first barcode comes three times, once after a different article and twice in a row, so
    // both returning to an earlier line and repeating the latest one are covered.
    const QStringList scans{QStringLiteral("6901234567892"), QStringLiteral("6901234567809"),
                            QStringLiteral("6901234567892"), QStringLiteral("6901234567892")};
    for (const QString& scan : scans)
        postScan(ui.Text1, scan);
    // The posted keys are handled only once this wait runs the event loop. Three units at 3.5 and
    // one at 6 make 16.50; a lost or doubled scan would give another sum.
    QTRY_COMPARE(ui.TotMoney->text(), QStringLiteral("16.50"));
    QCOMPARE(pendingLines(shop),
             QList<QVariantList>({pending(6901234567892, "Default", 3), pending(6901234567809, "Default", 1)}));
    QCOMPARE(ui.Text1->text(), scans.last());
    QVERIFY(shop.dialogs.shown.isEmpty());
    QCOMPARE(shop.dialogs.beeps, 0);
}

// Goods entry carries on past a failing step and never ends the program.
// The list is rebuilt on every scan; the line just added or counted up is scrolled into
// view, and the columns fit beside the vertical scroll bar.
void GoodsEntryTest::theScannedLineIsInView() {
    TestShop shop;
    for (int number = 1; number <= 41; ++number)
        shop.addArticle(number, QStringLiteral("商品") + QString::number(number), 1);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    auto* entry = program.main().findChild<QLineEdit*>(QStringLiteral("Text1"));
    auto* list = program.main().findChild<QTreeWidget*>(QStringLiteral("bg"));
    // True only when the row's rectangle lies wholly inside the viewport; a row cut off at the
    // edge does not count as visible.
    auto inView = [list](int row) {
        return list->viewport()->rect().contains(list->visualItemRect(list->topLevelItem(row)));
    };
    for (int number = 1; number <= 41; ++number) {
        entry->setText(QString::number(number));
        QTest::keyClick(entry, Qt::Key_Return);
    }
    QCOMPARE(list->topLevelItemCount(), 41);
    QTRY_VERIFY(inView(40));
    // Shows that 41 rows really are more than the viewport holds. If the first row were still
    // visible, the check on the last one would prove nothing about scrolling.
    QVERIFY(!inView(0));
    QVERIFY(list->verticalScrollBar()->isVisible());
    QVERIFY(!list->horizontalScrollBar()->isVisible());
    QVERIFY(list->selectedItems().isEmpty());

    // Article 2 stands in row 1, far above the current view. Counting it up must scroll back to
    // it, which pushes row 40 out of sight.
    entry->setText(QStringLiteral("2"));
    QTest::keyClick(entry, Qt::Key_Return);
    QCOMPARE(list->topLevelItem(1)->text(2), QStringLiteral("2"));
    QTRY_VERIFY(inView(1));
    QVERIFY(!inView(40));
}

using Breakage = std::function<void(TestShop&)>;

void GoodsEntryTest::failingDatabase_data() {
    // An action that damages the database, run between the first scan and the second. An empty one
    // leaves the database whole.
    QTest::addColumn<Breakage>("breakage");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("boxAfter");
    QTest::addColumn<int>("quantityOf7");
    QTest::newRow("the goods table failing is taken for an unknown number")
        << Breakage([](TestShop& shop) { shop.exec(QStringLiteral("DROP TABLE 商品")); }) << QStringLiteral("7")
        << QStringList{noArticle} << QString() << 1;
    // 400 nines lie beyond the largest double, about 1.8e308, so the text has no finite value to
    // look up.
    QTest::newRow("a number too large to read is taken for an unknown number")
        << Breakage() << QString(400, u'9') << QStringList{noArticle} << QString() << 1;
    QTest::newRow("adding the line refused: nothing stored, the box stays selected")
        << Breakage([](TestShop& shop) { shop.refuse(QStringLiteral("INSERT"), QStringLiteral("临时")); })
        << QStringLiteral("12") << QStringList() << QStringLiteral("12") << 1;
    QTest::newRow("counting up refused: the quantity stays")
        << Breakage([](TestShop& shop) { shop.refuse(QStringLiteral("UPDATE"), QStringLiteral("临时")); })
        << QStringLiteral("7") << QStringList() << QStringLiteral("7") << 1;
}

void GoodsEntryTest::failingDatabase() {
    QFETCH(Breakage, breakage);
    QFETCH(QString, typed);
    QFETCH(QStringList, messages);
    QFETCH(QString, boxAfter);
    QFETCH(int, quantityOf7);
    TestShop shop;
    shop.addArticle(7, QStringLiteral("可乐"), 2.5);
    shop.addArticle(12, QStringLiteral("面包"), 4);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    const TerminalControls ui(main);
    // Stores a line for article 7 while the database still works, so the second scan has a line to
    // count up and the checks have one that must survive.
    enter(ui.Text1, QStringLiteral("7"));
    QCOMPARE(ui.TotMoney->text(), QStringLiteral("2.50"));
    ui.Text1->clear();
    // Calling an empty std::function throws, and one row has no breakage.
    if (breakage)
        breakage(shop);

    enter(ui.Text1, typed);

    QCOMPARE(shop.dialogs.messageTexts(), messages);
    QCOMPARE(ui.Text1->text(), boxAfter);
    QCOMPARE(ui.Text1->selectedText(), boxAfter);
    QCOMPARE(shop.value(QStringLiteral("SELECT 数量 FROM 临时 WHERE 商品编号 = 7")).toInt(), quantityOf7);
    // Still the single line from the first scan: the failed step added nothing and removed
    // nothing.
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 临时")).toInt(), 1);
    // The program has not asked to exit and its window is still open, so the cashier can carry on.
    QVERIFY(shop.exit.statuses.isEmpty());
    QVERIFY(main.isVisible());
}

// Creates a QApplication, which the widgets under test need. The moc output is included below
// because the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(GoodsEntryTest)
#include "tst_goodsentry.moc"
