/*
 * Checks windows through Qt Test's macros. A failed macro records the failure and returns from the
 * helper alone, so the calling test goes on unless it checks for that itself.
 */
#include "support/controlcheck.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

void compareControls(const QWidget* window, const QList<ExpectedControl>& expected) {
    for (const ExpectedControl& control : expected) {
        auto* widget = window->findChild<QWidget*>(QString::fromLatin1(control.name));
        QVERIFY2(widget, control.name);
        QCOMPARE(widget->geometry(), control.pixels);
        // Line edits are compared by place alone; the empty caption goodsRows() gives them is not
        // looked at.
        if (auto* label = qobject_cast<QLabel*>(widget))
            QCOMPARE(label->text(), control.caption);
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            QCOMPARE(button->text(), control.caption);
            // In a dialog a push button is auto-default unless told otherwise, and Enter could
            // then press it.
            QVERIFY(!button->autoDefault() && !button->isDefault());
        }
    }
}

QList<ExpectedControl> goodsRows() {
    return {
        {"Label1", {8, 8, 57, 17}, QStringLiteral("商品编号 ")}, {"Text1", {64, 8, 105, 24}, QString()},
        {"Label2", {8, 40, 57, 17}, QStringLiteral("商品名称")}, {"Text2", {64, 40, 105, 24}, QString()},
        {"Label3", {8, 72, 57, 17}, QStringLiteral("商品价格")}, {"Text3", {64, 72, 105, 24}, QString()},
    };
}

void compareTabOrder(const QList<QWidget*>& order) {
    for (QWidget* next : order) {
        // The key goes to whatever the previous step left focused, so the order starts with the
        // control after the first focused one.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}
