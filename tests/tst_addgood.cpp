/*
 * Drives the add-goods window of a started program and checks the database rows, messages, beeps
 * and focus that result. Each test, and each data row, makes its own AddGoodFixture, so articles
 * and box contents do not carry over. The fixture opens the window through the terminal's menu
 * action; a test then fills the boxes and clicks Command1, or sends single keys with typeInto()
 * where the key filters matter. Dialogs, beeps and exit statuses are read back from the TestShop.
 */
#include "app/program.h"
#include "catalogue/addgood.h"
#include "support/controlcheck.h"
#include "support/testshop.h"
#include "support/windowcontrols.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// A started program with the add-goods window open and active.
struct AddGoodFixture {
    AddGoodFixture() {
        // A constructor has no result a test could check, so a failed start ends the whole run
        // here.
        if (!program.start())
            qFatal("start-up failed");
        control<QAction>(program.main(), "添加")->trigger();
    }
    // Becomes null after the window closes, and a later 添加 may give another object, so tests ask
    // again instead of keeping the pointer.
    AddGood* window() { return program.catalogue().addGood(); }
    // The open window's controls.
    GoodsFormControls form() { return GoodsFormControls(*window()); }
    // Rows hold number, name and price in that order, so at(1) is the name.
    QList<QVariantList> articles() { return shop.rows(QStringLiteral("SELECT 商品编号, 商品名, 单价 FROM 商品")); }
    // setText() sends no key events, so the boxes' key filters are not involved and text that
    // could not be typed can be entered.
    void add(const QString& number, const QString& name, const QString& price) {
        form().Text1->setText(number);
        form().Text2->setText(name);
        form().Text3->setText(price);
        QTest::mouseClick(form().Command1, Qt::LeftButton);
    }

    // Declared before program, which is built from its platform and folder. Members are destroyed
    // in reverse order, so the shop outlives the program using it.
    TestShop shop;
    Program program{shop.platform, shop.folder()};
};

// Sends one key event for each character: '\b' stands for Backspace and '\r' for Enter. Other
// characters go as the text of an unknown key, which also works for ones without a key code of
// their own, such as 数.
void typeInto(QWidget* box, const QString& keys) {
    for (QChar key : keys) {
        if (key == u'\b')
            QTest::keyClick(box, Qt::Key_Backspace);
        else if (key == u'\r')
            QTest::keyClick(box, Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(key), Qt::NoModifier);
    }
}

} // namespace

// Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each row
// made there.
class AddGoodTest : public QObject {
    Q_OBJECT
private slots:
    void windowHasItsLayoutNamesAndTabOrder();
    void addStoresTheArticleAndEmptiesTheBoxes_data();
    void addStoresTheArticleAndEmptiesTheBoxes();
    void duplicateNumberIsRefusedAndSelected_data();
    void duplicateNumberIsRefusedAndSelected();
    void keyFiltersRefuseWithABeep_data();
    void keyFiltersRefuseWithABeep();
    void secondCommandKeepsTheBoxesAndClosingDropsThem();
    void engineErrorEndsTheProgram();
    void closingTheTerminalClosesTheWindow();
};

void AddGoodTest::windowHasItsLayoutNamesAndTabOrder() {
    AddGoodFixture f;
    AddGood* window = f.window();
    const GoodsFormControls form(*window);
    QVERIFY(window);
    // Activation arrives through the event loop, so it is polled; the focus checks below depend on
    // it.
    QTRY_VERIFY(window->isActiveWindow());
    QCOMPARE(window->windowTitle(), QStringLiteral("添加商品"));
    QCOMPARE(window->parentWidget(), nullptr);
    QCOMPARE(window->size(), QSize(177, 169));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QVERIFY(!(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(window->windowFlags() & Qt::WindowCloseButtonHint);
    compareControls(window, goodsRows() + QList<ExpectedControl>{
                                              {"Command1", {8, 104, 161, 25}, QStringLiteral("加入")},
                                              {"Command2", {8, 136, 161, 25}, QStringLiteral("取消")},
                                          });
    // A failed check inside compareControls() returns from that helper alone, so the failure has
    // to be looked for here to stop the test.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(form.Text1->accessibleName(), QStringLiteral("商品编号"));
    QCOMPARE(form.Text2->accessibleName(), QStringLiteral("商品名称"));
    QCOMPARE(form.Text3->accessibleName(), QStringLiteral("商品价格"));

    QTRY_COMPARE(QApplication::focusWidget(), form.Text1);
    // The order starts with the box after the focused Text1 and ends at Text1, so the wrap-around
    // is covered too.
    compareTabOrder({form.Text2, form.Text3, form.Command1, form.Command2, form.Text1});
}

void AddGoodTest::addStoresTheArticleAndEmptiesTheBoxes_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QVariantList>("stored");
    // The number is kept as a value, not as text: the leading zeros of 0012 are gone and 12.0 is
    // expected.
    QTest::newRow("0012 stores article 12") << QStringLiteral("0012") << QStringLiteral("可乐") << QStringLiteral("2.5")
                                            << QVariantList{12.0, QStringLiteral("可乐"), 2.5};
    // Reading stops at the second point, so 1.2.3 gives 1.2 and is not refused.
    QTest::newRow("1.2.3 stores the price 1.2")
        << QStringLiteral("5") << QStringLiteral("面包") << QStringLiteral("1.2.3")
        << QVariantList{5.0, QStringLiteral("面包"), 1.2};
    QTest::newRow("a point alone stores the price 0")
        << QStringLiteral("6") << QStringLiteral("盐") << QStringLiteral(".")
        << QVariantList{6.0, QStringLiteral("盐"), 0.0};
    // Empty boxes are accepted: number and price read as 0, and the name is an empty string.
    QTest::newRow("all boxes empty store article 0 with an empty name")
        << QString() << QString() << QString() << QVariantList{0.0, QStringLiteral(""), 0.0};
    QTest::newRow("a name with quotes and % is stored as typed, blanks kept")
        << QStringLiteral("7") << QStringLiteral(" O'Neil \"特价\" 100%; ") << QStringLiteral("3")
        << QVariantList{7.0, QStringLiteral(" O'Neil \"特价\" 100%; "), 3.0};
    // The same leading-number reading gives 12 for 12abc, while x1 has no number at its start and
    // gives 0.
    QTest::newRow("letters pasted into the number box read by the leading number")
        << QStringLiteral("12abc") << QStringLiteral("茶") << QStringLiteral("x1")
        << QVariantList{12.0, QStringLiteral("茶"), 0.0};
    QTest::newRow("pasted letters alone read as 0")
        << QStringLiteral("abc") << QStringLiteral("茶") << QStringLiteral("4")
        << QVariantList{0.0, QStringLiteral("茶"), 4.0};
    const QString longName(40000, u'名');
    QTest::newRow("a name of 40,000 characters is stored whole")
        << QStringLiteral("8") << longName << QStringLiteral("1") << QVariantList{8.0, longName, 1.0};
}

void AddGoodTest::addStoresTheArticleAndEmptiesTheBoxes() {
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QString, price);
    QFETCH(QVariantList, stored);
    AddGoodFixture f;
    // Gives the terminal list something to show if it were reloaded; without this pending line the
    // empty list checked at the end would prove nothing. The name 旧 lets the queries below leave
    // this article out.
    f.shop.addArticle(99, QStringLiteral("旧"), 1);
    f.shop.addPendingLine(99, QStringLiteral("Default"), 1);
    QTRY_VERIFY(f.window()->isActiveWindow());
    // Pasting brings in letters that the number box's key filter refuses when typed, as in the
    // 12abc row.
    QApplication::clipboard()->setText(number);
    f.form().Text1->paste();
    f.form().Text2->setText(name);
    f.form().Text3->setText(price);
    QTest::mouseClick(f.form().Command1, Qt::LeftButton);

    QCOMPARE(f.shop.rows(QStringLiteral("SELECT 商品编号, 商品名, 单价 FROM 商品 WHERE 商品名 <> '旧'")),
             QList<QVariantList>{stored});
    // Matters most for the row with an empty name, which has to be stored as text and not as NULL.
    QCOMPARE(f.shop.storedType(QStringLiteral("商品名"), QStringLiteral("商品 WHERE 商品名 <> '旧'")),
             QStringLiteral("text"));
    QCOMPARE(f.shop.dialogs.shown.size(), 1);
    QCOMPARE(f.shop.dialogs.shown.first().text, QStringLiteral("添加成功!"));
    QCOMPARE(f.shop.dialogs.shown.first().title, QStringLiteral("提示"));
    QCOMPARE(f.shop.dialogs.shown.first().icon, Dialogs::Icon::Information);
    QVERIFY(f.form().Text1->text().isEmpty());
    QVERIFY(f.form().Text2->text().isEmpty());
    QVERIFY(f.form().Text3->text().isEmpty());
    // The click moved the focus to the button, and success leaves it there; only a refusal sends
    // it back to Text1.
    QCOMPARE(QApplication::focusWidget(), f.form().Command1);
    QVERIFY(f.window()->isVisible());
    QCOMPARE(TerminalControls(f.program.main()).bg->topLevelItemCount(), 0); // the terminal list is not reloaded
}

void AddGoodTest::duplicateNumberIsRefusedAndSelected_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // Spelled differently but equal as numbers, so a comparison of the texts would miss this
    // duplicate.
    QTest::newRow("12 after 0012 is refused") << QStringLiteral("0012") << QStringLiteral("12");
    // Both empty boxes read as 0, so the second article collides with article 0.
    QTest::newRow("an empty number box after an empty one is refused") << QString() << QString();
}

void AddGoodTest::duplicateNumberIsRefusedAndSelected() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    AddGoodFixture f;
    QTRY_VERIFY(f.window()->isActiveWindow());
    f.add(first, QStringLiteral("可乐"), QStringLiteral("2.5"));
    // Drops the success message of the first article, so that only the refusal is counted below.
    f.shop.dialogs.clear();
    f.add(second, QStringLiteral("别的"), QStringLiteral("9"));

    QCOMPARE(f.articles().size(), 1);
    // The first article's name shows that the refused one did not overwrite it.
    QCOMPARE(f.articles().first().at(1).toString(), QStringLiteral("可乐"));
    QCOMPARE(f.shop.dialogs.messageTexts(), QStringList{QStringLiteral("已经有此编号的商品!")});
    QCOMPARE(f.shop.dialogs.shown.first().icon, Dialogs::Icon::Critical);
    QCOMPARE(f.shop.dialogs.shown.first().title, QStringLiteral("提示"));
    QCOMPARE(f.form().Text2->text(), QStringLiteral("别的"));
    QCOMPARE(f.form().Text3->text(), QStringLiteral("9"));
    QCOMPARE(QApplication::focusWidget(), f.form().Text1);
    QCOMPARE(f.form().Text1->selectedText(), second);
    // The refused number is selected, so one key replaces it: 7 is expected, not 127.
    typeInto(f.form().Text1, QStringLiteral("7"));
    QCOMPARE(f.form().Text1->text(), QStringLiteral("7"));
}

void AddGoodTest::keyFiltersRefuseWithABeep_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("beeps");
    // The letter, the point, the blank and 数 beep, four in all. Backspace removes the 3 without a
    // beep, so 1, 2 and 4 remain.
    QTest::newRow("the number box takes digits and Backspace only")
        << QStringLiteral("Text1") << QStringLiteral("1a2.3\b4 数") << QStringLiteral("124") << 4;
    // The a and the minus sign beep. Backspace then removes the 2, which leaves "..1.".
    QTest::newRow("the price box takes points anywhere")
        << QStringLiteral("Text3") << QStringLiteral("..1a.2-\b") << QStringLiteral("..1.") << 2;
    QTest::newRow("Enter in the number box beeps and adds nothing")
        << QStringLiteral("Text1") << QStringLiteral("5\r") << QStringLiteral("5") << 1;
    QTest::newRow("Enter in the price box beeps and adds nothing")
        << QStringLiteral("Text3") << QStringLiteral("5\r") << QStringLiteral("5") << 1;
    // The name box has no filter to beep at Enter, and the key must not reach Command1 as a
    // default button either.
    QTest::newRow("Enter in the name box presses no button")
        << QStringLiteral("Text2") << QStringLiteral("茶\r") << QStringLiteral("茶") << 0;
}

void AddGoodTest::keyFiltersRefuseWithABeep() {
    QFETCH(QString, box);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(int, beeps);
    AddGoodFixture f;
    QTRY_VERIFY(f.window()->isActiveWindow());
    auto* edit = f.window()->findChild<QLineEdit*>(box);
    edit->setFocus();
    typeInto(edit, keys);
    QCOMPARE(edit->text(), text);
    QCOMPARE(f.shop.dialogs.beeps, beeps);
    // With no article and no message, Enter cannot have pressed 加入, since both success and refusal
    // show a message.
    QVERIFY(f.articles().isEmpty());
    QVERIFY(f.shop.dialogs.shown.isEmpty());
}

void AddGoodTest::secondCommandKeepsTheBoxesAndClosingDropsThem() {
    AddGoodFixture f;
    AddGood* first = f.window();
    // These pointers belong to the first window and must not be used once it has closed; the later
    // steps call f.form() for the new one.
    const GoodsFormControls firstForm(*first);
    firstForm.Text1->setText(QStringLiteral("5"));
    firstForm.Text2->setText(QStringLiteral("茶"));
    // Takes activation away from the add-goods window first, so that its return can be put down to
    // the second 添加.
    f.program.main().activateWindow();
    QTRY_VERIFY(f.program.main().isActiveWindow());
    control<QAction>(f.program.main(), "添加")->trigger();
    // The same object shows that the open window was brought forward and no second one was made.
    QCOMPARE(f.window(), first);
    QTRY_VERIFY(first->isActiveWindow());
    QCOMPARE(firstForm.Text1->text(), QStringLiteral("5"));
    QCOMPARE(firstForm.Text2->text(), QStringLiteral("茶"));

    QTest::mouseClick(firstForm.Command2, Qt::LeftButton);
    // Polled because the window may go only after further events have run.
    QTRY_COMPARE(f.window(), nullptr);
    control<QAction>(f.program.main(), "添加")->trigger();
    QVERIFY(f.form().Text1->text().isEmpty());
    QVERIFY(f.form().Text2->text().isEmpty());
    f.form().Text3->setText(QStringLiteral("3"));
    // Closing by the window itself is a second way out beside 取消, and it must drop the texts as
    // well.
    QVERIFY(f.window()->close());
    QTRY_COMPARE(f.window(), nullptr);
    control<QAction>(f.program.main(), "添加")->trigger();
    QVERIFY(f.form().Text3->text().isEmpty());
    QVERIFY(f.articles().isEmpty());
}

void AddGoodTest::engineErrorEndsTheProgram() {
    AddGoodFixture f;
    // Without the table the database reports an error, which takes another path than a duplicate
    // number does.
    f.shop.exec(QStringLiteral("DROP TABLE 商品"));
    f.add(QStringLiteral("5"), QStringLiteral("茶"), QStringLiteral("1"));
    QCOMPARE(f.shop.dialogs.shown.size(), 1);
    QVERIFY2(f.shop.dialogs.shown.first().text.contains(QStringLiteral("数据库错误")),
             qPrintable(f.shop.dialogs.shown.first().text));
    QCOMPARE(f.shop.dialogs.shown.first().icon, Dialogs::Icon::Critical);
    // The exit status is recorded in the shop, so the test process lives on to check it.
    QCOMPARE(f.shop.exit.statuses, QList<int>{1});
}

void AddGoodTest::closingTheTerminalClosesTheWindow() {
    AddGoodFixture f;
    QVERIFY(f.window()->isVisible());
    // The add-goods window has no parent widget, so Qt does not close it along with the terminal;
    // the program has to.
    QVERIFY(f.program.main().close());
    QTRY_COMPARE(f.window(), nullptr);
}

// Widgets, focus and the clipboard need the full application object that this macro creates.
QTEST_MAIN(AddGoodTest)
#include "tst_addgood.moc"
