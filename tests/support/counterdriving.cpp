/*
 * Drives the till's windows by key presses, clicks and direct setting of text, as window tests
 * need. Most helpers act at once on the control given; answerChooser() instead leaves a handler
 * for a window that opens later, so it is called before the step that opens it.
 */
#include "support/counterdriving.h"

#include "support/modalwindow.h"
#include "support/windowcontrols.h"
#include "terminal/main.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

QAction* command(const QObject& main, const char* caption) {
    return control<QAction>(main, caption);
}

void enter(QLineEdit* box, const QString& text) {
    box->clear();
    // "12*3" is typed key by key, while a text with a letter is set whole; an empty text matches
    // too and types nothing before Enter.
    if (text.contains(QRegularExpression(QStringLiteral("^[0-9*]*$"))))
        QTest::keyClicks(box, text);
    else
        box->setText(text);
    QTest::keyClick(box, Qt::Key_Return);
}

void scanAndSettle(Main& main, const QStringList& scans, const QStringList& tenders) {
    const TerminalControls ui(main);
    for (const QString& scan : scans) {
        ui.Text1->setText(scan);
        QTest::keyClick(ui.Text1, Qt::Key_Return);
    }
    // value() gives an empty string past the end of the list, so the single tender "10" fills
    // Text2 and empties Text3 and Text4.
    ui.Text2->setText(tenders.value(0));
    ui.Text3->setText(tenders.value(1));
    ui.Text4->setText(tenders.value(2));
    ui.Command1->click();
}

QList<QStringList> listRows(const QTreeWidget* list) {
    QList<QStringList> rows;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        QStringList texts;
        for (int column = 0; column < list->columnCount(); ++column)
            texts.append(list->topLevelItem(row)->text(column));
        rows.append(texts);
    }
    return rows;
}

void selectRow(QTreeWidget* list, int row) {
    list->setFocus();
    // With no current row the first Down lands on row 0, which is why row 2 takes three presses.
    list->setCurrentItem(nullptr);
    list->clearSelection();
    for (int step = 0; step <= row; ++step)
        QTest::keyClick(list, Qt::Key_Down);
}

void answerChooser(QList<QStringList>* shown, QString* title, const QList<Qt::Key>& keys) {
    // The handler runs after this function has returned: it copies the pointers and keys, and what
    // shown and title point to must live until then. The rows are read before the keys, since a
    // key may close the window.
    whenModalOpens([=](QWidget* modal) {
        *title = modal->windowTitle();
        auto* list = modal->findChild<QTreeWidget*>(QStringLiteral("list"));
        QVERIFY(list);
        *shown = listRows(list);
        for (Qt::Key key : keys)
            QTest::keyClick(list, key);
    });
}
