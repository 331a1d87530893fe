// The real message and input boxes: what the cashier sees, answered through the toolkit.
#include "platform/qtplatform.h"
#include "platform/translations.h"
#include "support/modalwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Sorted, so that a comparison does not depend on the order in which the box lists its buttons.
// The expected texts have to be sorted the same way.
QStringList buttonTexts(QMessageBox* box) {
    QStringList texts;
    for (QAbstractButton* button : box->buttons())
        texts.append(button->text());
    texts.sort();
    return texts;
}

} // namespace

// The calls under test return once their dialog is closed, so each test hands whenModalOpens its
// reaction first. The reaction copies what the dialog shows into local variables and answers it;
// the comparisons follow after the call.
class QtDialogsTest : public QObject {
    Q_OBJECT
private slots:
    // A program folder without its own copy of the translation: the system's is used.
    void initTestCase() { installChineseTranslations(*QCoreApplication::instance(), m_folder.path()); }
    void messageBoxShowsTitleIconAndChineseOk_data();
    void messageBoxShowsTitleIconAndChineseOk();
    void questionAnswersYesAndNoInChinese_data();
    void questionAnswersYesAndNoInChinese();
    void inputBoxGivesTheTextOrEmptyWhenCancelled_data();
    void inputBoxGivesTheTextOrEmptyWhenCancelled();

private:
    QTemporaryDir m_folder;
};

// The enums travel as int, which a test column can hold without registering a type.
void QtDialogsTest::messageBoxShowsTitleIconAndChineseOk_data() {
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("shownIcon");
    QTest::newRow("information") << int(Dialogs::Icon::Information) << int(QMessageBox::Information);
    QTest::newRow("critical") << int(Dialogs::Icon::Critical) << int(QMessageBox::Critical);
}

void QtDialogsTest::messageBoxShowsTitleIconAndChineseOk() {
    QFETCH(int, icon);
    QFETCH(int, shownIcon);
    QString text, title;
    QStringList buttons;
    // No icon has the value -1, so the comparison fails if the reaction never ran.
    int seenIcon = -1;
    whenModalOpens([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        text = box->text();
        title = box->windowTitle();
        seenIcon = box->icon();
        buttons = buttonTexts(box);
        // Comes last, because the click closes the box and lets showMessage return.
        box->button(QMessageBox::Ok)->click();
    });
    QtDialogs dialogs;
    dialogs.showMessage(QStringLiteral("此商品不存在!"), QStringLiteral("提示"), Dialogs::Icon(icon));
    QCOMPARE(text, QStringLiteral("此商品不存在!"));
    QCOMPARE(title, QStringLiteral("提示"));
    QCOMPARE(seenIcon, shownIcon);
    // Comparing the whole list also rules out a second button beside 确定.
    QCOMPARE(buttons, QStringList({QStringLiteral("确定")}));
}

void QtDialogsTest::questionAnswersYesAndNoInChinese_data() {
    QTest::addColumn<int>("clicked");
    QTest::addColumn<bool>("answer");
    QTest::newRow("是 answers yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("否 answers no") << int(QMessageBox::No) << false;
}

void QtDialogsTest::questionAnswersYesAndNoInChinese() {
    QFETCH(int, clicked);
    QFETCH(bool, answer);
    QStringList buttons;
    int seenIcon = -1;
    whenModalOpens([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        buttons = buttonTexts(box);
        seenIcon = box->icon();
        // Clicking the real button covers the way from the button to the bool, not just the
        // dialog's result code.
        box->button(QMessageBox::StandardButton(clicked))->click();
    });
    QtDialogs dialogs;
    QCOMPARE(dialogs.askYesNo(QStringLiteral("确定要取消吗?"), QStringLiteral("询问")), answer);
    QCOMPARE(seenIcon, int(QMessageBox::Question));
    QStringList expected{QStringLiteral("是"), QStringLiteral("否")};
    // Sorted by the same rule as buttonTexts() instead of relying on a hand-written order of the
    // two characters.
    expected.sort();
    QCOMPARE(buttons, expected);
}

// The reaction enters " 12abc " in both rows. Accepting must keep the outer blanks, and cancelling
// must drop the text although it was entered. QCOMPARE takes a null and an empty QString as equal.
void QtDialogsTest::inputBoxGivesTheTextOrEmptyWhenCancelled_data() {
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("answer");
    QTest::newRow("typed text comes back as typed") << true << QStringLiteral(" 12abc ");
    QTest::newRow("cancelling gives the empty text") << false << QString();
}

void QtDialogsTest::inputBoxGivesTheTextOrEmptyWhenCancelled() {
    QFETCH(bool, accept);
    QFETCH(QString, answer);
    QString prompt, title;
    QStringList buttons;
    whenModalOpens([&](QWidget* modal) {
        auto* input = qobject_cast<QInputDialog*>(modal);
        QVERIFY(input);
        prompt = input->labelText();
        title = input->windowTitle();
        // QInputDialog has no list of its buttons, so they are looked up among its child widgets.
        for (QPushButton* button : input->findChildren<QPushButton*>())
            buttons.append(button->text());
        buttons.sort();
        // The text has to be set before the dialog is accepted, since that is the moment its value
        // becomes the answer.
        input->setTextValue(QStringLiteral(" 12abc "));
        accept ? input->accept() : input->reject();
    });
    QtDialogs dialogs;
    QCOMPARE(dialogs.askText(QStringLiteral("请输入商品编号"), QStringLiteral("修改"), QString()), answer);
    QCOMPARE(prompt, QStringLiteral("请输入商品编号"));
    QCOMPARE(title, QStringLiteral("修改"));
    QStringList expected{QStringLiteral("确定"), QStringLiteral("取消")};
    expected.sort();
    QCOMPARE(buttons, expected);
}

// Message and input boxes are widgets and need the QApplication that this macro creates.
QTEST_MAIN(QtDialogsTest)
#include "tst_qtdialogs.moc"
