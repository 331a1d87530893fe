/*
 * Drives the window for editing one article through its controls and the terminal window's 编辑
 * action, then checks the database, the dialogs and the terminal's list. Each test builds its own
 * fixture: a temporary shop with two articles and a program already started on it. Much of it
 * concerns when the window looks its article up: on 编辑 and on a switch from the terminal window,
 * but not when its own message box closes. The lookup is driven by the event loop, so its results
 * are awaited with the QTRY macros, and settle() gives an unwanted lookup the time to show itself.
 */
#include "app/program.h"
#include "catalogue/editgood.h"
#include "platform/qtplatform.h"
#include "support/controlcheck.h"
#include "support/testshop.h"
#include "support/windowcontrols.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

namespace {

// A started program whose terminal window has the focus.
struct EditGoodFixture {
    // Without an argument the dialogs are the shop's recording ones, which answer by themselves.
    // Passing real dialogs leaves shop.dialogs out of use, so its answers and records then mean
    // nothing.
    explicit EditGoodFixture(Dialogs* realDialogs = nullptr)
        : platform{realDialogs ? *realDialogs : shop.dialogs, shop.printer, shop.clock, shop.launcher, shop.exit} {
        // The articles go in before start(). Number 5 and number 12 exist; the tests rely on 0 and
        // 99 being absent.
        shop.addArticle(5, QStringLiteral("绿茶"), 3);
        shop.addArticle(12, QStringLiteral("可乐"), 2.5);
        if (!program.start())
            qFatal("start-up failed");
    }
    // Null while no edit window exists, which the tests use to see that it has closed. form()
    // dereferences it, so call that only while the window is open.
    EditGood* window() { return program.catalogue().editGood(); }
    // The open window's controls.
    GoodsFormControls form() { return GoodsFormControls(*window()); }
    // Compares native windows, so the widget has to be a top-level one that has been shown.
    bool isActive(QWidget* widget) { return widget->windowHandle() == QGuiApplication::focusWindow(); }
    // Activation arrives through the event loop, hence the wait. A QVERIFY that fails in here
    // marks the test as failed but returns only from this helper.
    void focusTerminal() {
        program.main().activateWindow();
        QVERIFY(QTest::qWaitFor([this] { return isActive(&program.main()); }));
    }
    // 编辑 chosen in the terminal window, answered with number.
    void edit(const QString& number) {
        // Starting from the terminal makes the opening of the edit window a real switch between
        // the program's windows.
        focusTerminal();
        // The answer must be in place before the trigger, because the action asks for the number.
        // Assigning the list also drops answers left over from an earlier call.
        shop.dialogs.textAnswers = {number};
        control<QAction>(program.main(), "编辑")->trigger();
        // Waits only until the window has the focus. The lookup may still be pending then, so
        // callers wait for the boxes themselves.
        QVERIFY(QTest::qWaitFor([this] { return window() && isActive(window()); }));
    }
    // Lets the queued handlers run.
    static void settle() {
        // The zero timer fires from the event loop, and qWaitFor keeps that loop running until it
        // has, so work queued earlier gets its turn.
        bool done = false;
        QTimer::singleShot(0, [&done] { done = true; });
        QVERIFY(QTest::qWaitFor([&done] { return done; }));
    }

    // The order matters: members are built top to bottom, platform is initialised from shop's
    // members, and program from both. Destruction runs the other way, so the program goes first.
    TestShop shop;
    Platform platform;
    Program program{platform, shop.folder()};
};

} // namespace

class EditGoodTest : public QObject {
    Q_OBJECT
private slots:
    void windowHasItsLayoutNamesAndTabOrder();
    void showingLooksUpTheNumberAsTyped_data();
    void showingLooksUpTheNumberAsTyped();
    void editLooksUpWhereverTheFocusWas_data();
    void editLooksUpWhereverTheFocusWas();
    void comingBackFromTheTerminalShowsTheStoredValues();
    void comingBackFromAnotherApplication_data();
    void comingBackFromAnotherApplication();
    void ownMessageBoxClosingLooksNothingUp();
    void failedLookupKeepsTheButtonsDisabled();
    void aDatabaseFailureInTheLookupIsReported();
    void modifyStoresNameAndPrice_data();
    void modifyStoresNameAndPrice();
    void modifyOfAVanishedArticleSaysNothing();
    void deleteRemovesEveryRowAndLeavesPendingLines();
};

void EditGoodTest::windowHasItsLayoutNamesAndTabOrder() {
    EditGoodFixture f;
    f.edit(QStringLiteral("5"));
    EditGood* window = f.window();
    // The controls are collected once here, which holds only because this test keeps the same
    // window open to its end.
    const GoodsFormControls form(*window);
    QCOMPARE(f.shop.dialogs.shown.first().text, QStringLiteral("请输入商品编号"));
    QCOMPARE(f.shop.dialogs.shown.first().title, QStringLiteral("修改"));
    QCOMPARE(window->windowTitle(), QStringLiteral("编辑商品"));
    QCOMPARE(window->parentWidget(), nullptr);
    QCOMPARE(window->size(), QSize(177, 204));
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QVERIFY(!(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // goodsRows() supplies the label and box rows; only the three buttons are particular to this
    // window.
    compareControls(window, goodsRows() + QList<ExpectedControl>{
                                              {"Command1", {8, 104, 161, 25}, QStringLiteral("修改")},
                                              {"Command3", {8, 136, 161, 25}, QStringLiteral("删除")},
                                              {"Command2", {8, 168, 161, 25}, QStringLiteral("取消")},
                                          });
    // The helper records its failures inside its own body, so the test has to ask for them here or
    // it would carry on.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!form.Text1->isEnabled());
    QCOMPARE(form.Text1->accessibleName(), QStringLiteral("商品编号"));
    QCOMPARE(form.Text3->accessibleName(), QStringLiteral("商品价格"));

    QTRY_COMPARE(QApplication::focusWidget(), form.Text2);
    // The list starts after the focused Text2 and ends with it, closing the circle. Text1 is left
    // out because it is disabled. 取消 comes before 删除 although it sits lower in the window, at 168
    // against 136.
    compareTabOrder({form.Text3, form.Command1, form.Command2, form.Command3, form.Text2});
    if (QTest::currentTestFailed())
        return;

    form.Text3->clear();
    form.Text3->setFocus();
    // Of the five characters only the a is refused, which leaves both dots in 1.2. as typed. The
    // two beeps expected below are that letter and the Return key, which stores nothing and shows
    // no message.
    QTest::keyClicks(form.Text3, QStringLiteral("1a.2."));
    QTest::keyClick(form.Text3, Qt::Key_Return);
    QCOMPARE(form.Text3->text(), QStringLiteral("1.2."));
    QCOMPARE(f.shop.dialogs.beeps, 2);
    QCOMPARE(f.shop.dialogs.messageTexts(), QStringList());
}

void EditGoodTest::showingLooksUpTheNumberAsTyped_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("price");
    QTest::newRow("5 shows article 5") << QStringLiteral("5") << QStringLiteral("绿茶") << QStringLiteral("3.00");
    // The leading digits make the number: 12abc finds article 12, while the box goes on showing
    // 12abc.
    QTest::newRow("12abc stays as typed and reads as 12")
        << QStringLiteral("12abc") << QStringLiteral("可乐") << QStringLiteral("2.50");
    QTest::newRow("letters read as the missing article 0") << QStringLiteral("abc") << QString() << QString();
    // A null answer stands for the cancelled box. The window opens all the same and reports a
    // missing article.
    QTest::newRow("a cancelled box looks up the missing article 0") << QString() << QString() << QString();
}

void EditGoodTest::showingLooksUpTheNumberAsTyped() {
    QFETCH(QString, answer);
    QFETCH(QString, name);
    QFETCH(QString, price);
    EditGoodFixture f;
    f.edit(answer);
    // An empty name in the row doubles as the mark that no article is expected, and so decides the
    // message and the state of the buttons.
    const bool found = !name.isEmpty();
    const QStringList messages = found ? QStringList() : QStringList{QStringLiteral("此商品不存在!")};
    QTRY_COMPARE(f.shop.dialogs.messageTexts(), messages);
    // For a found article the empty message list already matches before the lookup has run.
    // Settling and comparing again catches a late message, or a second one for a missing article.
    f.settle();
    QCOMPARE(f.shop.dialogs.messageTexts(), messages);
    QCOMPARE(f.form().Text1->text(), answer);
    QCOMPARE(f.form().Text2->text(), name);
    QCOMPARE(f.form().Text3->text(), price);
    QCOMPARE(f.form().Command1->isEnabled(), found);
    QCOMPARE(f.form().Command3->isEnabled(), found);
    // 取消 has to work even after a failed lookup, or the window could not be left by its button.
    QVERIFY(f.form().Command2->isEnabled());
}

// 编辑 looks the new number up even when no switch from the terminal window is seen.
void EditGoodTest::editLooksUpWhereverTheFocusWas_data() {
    QTest::addColumn<bool>("windowOpen");
    QTest::newRow("the focus was outside the program") << false;
    QTest::newRow("the focus was in the edit window itself") << true;
}

void EditGoodTest::editLooksUpWhereverTheFocusWas() {
    QFETCH(bool, windowOpen);
    EditGoodFixture f;
    if (windowOpen) {
        f.edit(QStringLiteral("5"));
        QTRY_COMPARE(f.form().Text2->text(), QStringLiteral("绿茶"));
    } else {
        f.focusTerminal();
        // The signal is sent by hand and tells the program that the focus has left it, while the
        // terminal really keeps it.
        emit qGuiApp->focusWindowChanged(nullptr);
    }
    // edit() would not do here, as it first moves the focus to the terminal and would hide the
    // case under test.
    f.shop.dialogs.textAnswers = {QStringLiteral("12")};
    control<QAction>(f.program.main(), "编辑")->trigger();
    QTRY_COMPARE(f.form().Text2->text(), QStringLiteral("可乐"));
    f.settle();
    QVERIFY(f.shop.dialogs.messageTexts().isEmpty());
}

void EditGoodTest::comingBackFromTheTerminalShowsTheStoredValues() {
    EditGoodFixture f;
    f.edit(QStringLiteral("5"));
    QTRY_COMPARE(f.form().Text2->text(), QStringLiteral("绿茶"));
    f.form().Text2->setText(QStringLiteral("没存的名字"));
    f.form().Text3->setText(QStringLiteral("9"));
    // Written straight to the database, so a price of 4.00 in the box can only come from a fresh
    // lookup.
    f.shop.exec(QStringLiteral("UPDATE 商品 SET 单价 = 4 WHERE 商品编号 = 5"));
    f.focusTerminal();
    // Leaving the window must not touch the unsaved text; only the return to it replaces the
    // boxes.
    QCOMPARE(f.form().Text2->text(), QStringLiteral("没存的名字"));
    f.window()->activateWindow();
    QTRY_COMPARE(f.form().Text2->text(), QStringLiteral("绿茶"));
    QCOMPARE(f.form().Text3->text(), QStringLiteral("4.00"));
    QVERIFY(f.shop.dialogs.messageTexts().isEmpty());
}

// Offscreen there is no other application: the toolkit's signals that the focus left the
// program and came back are sent by hand. The program's last active window is what counts:
// from the terminal through another application is a switch from another window.
void EditGoodTest::comingBackFromAnotherApplication_data() {
    QTest::addColumn<bool>("leftFromTheTerminal");
    QTest::addColumn<QString>("nameAfter");
    QTest::newRow("from the terminal through another application looks the article up")
        << true << QStringLiteral("绿茶");
    QTest::newRow("from the edit window through another application keeps the boxes")
        << false << QStringLiteral("没存的名字");
}

void EditGoodTest::comingBackFromAnotherApplication() {
    QFETCH(bool, leftFromTheTerminal);
    QFETCH(QString, nameAfter);
    EditGoodFixture f;
    f.edit(QStringLiteral("5"));
    auto* name = f.window()->findChild<QLineEdit*>(QStringLiteral("Text2"));
    QTRY_COMPARE(name->text(), QStringLiteral("绿茶"));
    if (leftFromTheTerminal)
        f.focusTerminal();
    // Set after the possible switch to the terminal, so this text is what a lookup would
    // overwrite.
    name->setText(QStringLiteral("没存的名字"));
    emit qGuiApp->focusWindowChanged(nullptr);
    emit qGuiApp->focusWindowChanged(f.window()->windowHandle());
    // The second round runs handlers that the first one queued. The row that keeps its text would
    // otherwise pass before a lookup had its chance.
    f.settle();
    f.settle();
    QCOMPARE(name->text(), nameAfter);
    QVERIFY(f.shop.dialogs.messageTexts().isEmpty());
}

// Through the real message and input boxes: the toolkit activates the window again when
// its own box closes, and that must not look the article up (nor show the box again).
void EditGoodTest::ownMessageBoxClosingLooksNothingUp() {
    // Declared before the fixture and therefore destroyed after the program that uses it.
    QtDialogs realDialogs;
    EditGoodFixture f(&realDialogs);
    struct Box {
        QString text;
        QString title;
        QMessageBox::Icon icon;
    };
    QList<Box> boxes;
    // A modal box runs its own event loop inside the call that opened it, so the test cannot
    // answer in sequence; this timer fires within that loop. It is declared after boxes, so it is
    // gone before the list its handler writes to.
    QTimer answerer;
    answerer.setInterval(5);
    QObject::connect(&answerer, &QTimer::timeout, [&boxes] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* input = qobject_cast<QInputDialog*>(modal)) {
            input->setTextValue(QStringLiteral("99"));
            input->accept();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // Read before the click, since clicking closes the box.
            boxes.append({box->text(), box->windowTitle(), box->icon()});
            box->button(QMessageBox::Ok)->click();
        }
    });
    answerer.start();
    int activations = 0;
    // edit() is no help here: it answers through shop.dialogs, which this fixture bypasses.
    f.focusTerminal();
    control<QAction>(f.program.main(), "编辑")->trigger();
    QVERIFY(f.window());
    QTRY_COMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().text, QStringLiteral("此商品不存在!"));
    QCOMPARE(boxes.first().title, QStringLiteral("提示"));
    QCOMPARE(boxes.first().icon, QMessageBox::Critical);
    QVERIFY(!f.form().Command1->isEnabled());

    // Counts activations to prove that the window really was activated again; without that, an
    // unchanged box count would show nothing. Returning false lets the window handle the event as
    // usual.
    struct ActivationCounter : QObject {
        int* count;
        explicit ActivationCounter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::WindowActivate)
                ++*count;
            return false;
        }
    } counter(&activations);
    f.window()->installEventFilter(&counter);
    // What the window manager does once the box has gone.
    f.window()->activateWindow();
    QTRY_VERIFY(f.isActive(f.window()));
    QCOMPARE(activations, 1);
    f.settle();
    QCOMPARE(boxes.size(), 1);

    // A switch from the terminal window does look it up again.
    f.focusTerminal();
    f.window()->activateWindow();
    QTRY_COMPARE(boxes.size(), 2);
}

// A failed lookup disables 修改 and 删除 for the life of that window. Finding article 5 afterwards
// fills the boxes but does not enable them; only a newly opened window does.
void EditGoodTest::failedLookupKeepsTheButtonsDisabled() {
    EditGoodFixture f;
    f.edit(QStringLiteral("99"));
    QTRY_VERIFY(!f.form().Command1->isEnabled());
    QVERIFY(!f.form().Command3->isEnabled());
    EditGood* first = f.window();

    f.edit(QStringLiteral("5"));
    // The same object is reused for the second number, which is why the disabled buttons carry
    // over.
    QCOMPARE(f.window(), first);
    QTRY_COMPARE(f.form().Text2->text(), QStringLiteral("绿茶"));
    QCOMPARE(f.form().Text1->text(), QStringLiteral("5"));
    QVERIFY(!f.form().Command1->isEnabled());
    QVERIFY(!f.form().Command3->isEnabled());
    QCOMPARE(f.shop.dialogs.messageTexts(), QStringList{QStringLiteral("此商品不存在!")});

    QTest::mouseClick(f.form().Command2, Qt::LeftButton);
    // Closing takes effect through the event loop, so the null pointer is awaited before a new
    // window is opened.
    QTRY_COMPARE(f.window(), nullptr);
    f.edit(QStringLiteral("5"));
    QTRY_COMPARE(f.form().Text2->text(), QStringLiteral("绿茶"));
    QVERIFY(f.form().Command1->isEnabled());
    QVERIFY(f.form().Command3->isEnabled());
}

// A failing statement is not taken for a missing article: the failure is reported with the
// engine's reason and ends the program.
void EditGoodTest::aDatabaseFailureInTheLookupIsReported() {
    EditGoodFixture f;
    // Dropped only after the fixture has started the program, so start-up succeeds and the lookup
    // is the first to fail.
    f.shop.exec(QStringLiteral("DROP TABLE 商品"));
    f.edit(QStringLiteral("5"));
    // The shop's exit object records the status instead of ending the process, so the test can go
    // on to inspect the message.
    QTRY_COMPARE(f.shop.exit.statuses, QList<int>{1});
    const QStringList messages = f.shop.dialogs.messageTexts();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(f.shop.missingTableReason(QStringLiteral("商品"))),
             qPrintable(messages.first()));
    QVERIFY(f.form().Text2->text().isEmpty());
}

void EditGoodTest::modifyStoresNameAndPrice_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("price");
    QTest::addColumn<double>("stored");
    QTest::newRow("an empty price box stores 0") << QStringLiteral("红茶") << QString() << 0.0;
    QTest::newRow("an empty name box stores an empty name") << QString() << QStringLiteral("4") << 4.0;
    // Reading stops at the second dot, giving 1.2; in the same way a lone dot, as in the next row,
    // gives 0.
    QTest::newRow("1.2.3 stores 1.2") << QStringLiteral("红茶") << QStringLiteral("1.2.3") << 1.2;
    QTest::newRow("quotes, % and blanks are stored as typed")
        << QStringLiteral(" 'x' \"y\" 50% ") << QStringLiteral(".") << 0.0;
    QTest::newRow("a name of 40,000 characters is stored whole") << QString(40000, u'名') << QStringLiteral("2") << 2.0;
}

void EditGoodTest::modifyStoresNameAndPrice() {
    QFETCH(QString, name);
    QFETCH(QString, price);
    QFETCH(double, stored);
    EditGoodFixture f;
    // A second article under the same number shows that 修改 changes just the first row, the one
    // from the fixture.
    f.shop.addArticle(5, QStringLiteral("第二个五号"), 8);
    f.shop.addPendingLine(5, QStringLiteral("Default"), 1);
    // The pending line was added behind the program's back; this loads it into the terminal's
    // list.
    f.program.main().ReList();
    f.edit(QStringLiteral("5"));
    QTRY_COMPARE(f.form().Text2->text(), QStringLiteral("绿茶"));
    f.form().Text2->setText(name);
    f.form().Text3->setText(price);
    QTest::mouseClick(f.form().Command1, Qt::LeftButton);

    // Ordering by rowid puts the fixture's article first. A null name from the table is expected
    // back as an empty text.
    QCOMPARE(f.shop.rows(QStringLiteral("SELECT 商品名, 单价 FROM 商品 WHERE 商品编号 = 5 ORDER BY rowid")),
             QList<QVariantList>(
                 {{name.isNull() ? QStringLiteral("") : name, stored}, {QStringLiteral("第二个五号"), 8.0}}));
    QCOMPARE(f.shop.dialogs.messageTexts(), QStringList{QStringLiteral("修改成功!")});
    QCOMPARE(f.shop.dialogs.shown.last().icon, Dialogs::Icon::Information);
    QVERIFY(f.window()->isVisible());
    QCOMPARE(f.form().Text3->text(), price);
    // The terminal's list is not refreshed by 修改 and still shows the old name.
    QCOMPARE(TerminalControls(f.program.main()).bg->topLevelItem(0)->text(1), QStringLiteral("绿茶"));
}

void EditGoodTest::modifyOfAVanishedArticleSaysNothing() {
    EditGoodFixture f;
    f.edit(QStringLiteral("5"));
    QTRY_COMPARE(f.form().Text2->text(), QStringLiteral("绿茶"));
    // With the row gone the update matches nothing, so neither a success message nor an error is
    // expected and the window stays open.
    f.shop.exec(QStringLiteral("DELETE FROM 商品 WHERE 商品编号 = 5"));
    QTest::mouseClick(f.form().Command1, Qt::LeftButton);
    QVERIFY(f.shop.dialogs.messageTexts().isEmpty());
    QCOMPARE(f.shop.value(QStringLiteral("SELECT count(*) FROM 商品 WHERE 商品编号 = 5")).toInt(), 0);
    QVERIFY(f.window()->isVisible());
}

void EditGoodTest::deleteRemovesEveryRowAndLeavesPendingLines() {
    EditGoodFixture f;
    f.shop.addArticle(5, QStringLiteral("第二个五号"), 8);
    f.shop.addPendingLine(5, QStringLiteral("Default"), 2);
    f.program.main().ReList();
    f.edit(QStringLiteral("5"));
    QTRY_COMPARE(f.form().Text2->text(), QStringLiteral("绿茶"));
    QTest::mouseClick(f.form().Command3, Qt::LeftButton);

    // Both rows numbered 5 go, which leaves only article 12 in the table.
    QCOMPARE(f.shop.value(QStringLiteral("SELECT count(*) FROM 商品 WHERE 商品编号 = 5")).toInt(), 0);
    QCOMPARE(f.shop.value(QStringLiteral("SELECT count(*) FROM 商品")).toInt(), 1);
    // The pending line survives the deletion of its article, with its quantity, and the terminal's
    // list goes on showing it.
    QCOMPARE(f.shop.rows(QStringLiteral("SELECT 商品编号, 数量 FROM 临时")), QList<QVariantList>({{5.0, 2}}));
    QCOMPARE(f.shop.dialogs.messageTexts(), QStringList{QStringLiteral("删除成功!")});
    QTRY_COMPARE(f.window(), nullptr);
    QCOMPARE(TerminalControls(f.program.main()).bg->topLevelItemCount(), 1);
    QCOMPARE(TerminalControls(f.program.main()).bg->topLevelItem(0)->text(1), QStringLiteral("绿茶"));
}

// The class is declared in a source file, so the generated meta-object code has to be included
// after it.
QTEST_MAIN(EditGoodTest)
#include "tst_editgood.moc"
