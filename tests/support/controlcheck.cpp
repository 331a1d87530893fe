#include "support/controlcheck.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

void compareControls(const QWidget* window, const QList<ExpectedControl>& expected) {
    for (const ExpectedControl& control : expected) {
        auto* widget = window->findChild<QWidget*>(QString::fromLatin1(control.name));
        QVERIFY2(widget, control.name);
        QCOMPARE(widget->geometry(), control.pixels);
        if (auto* label = qobject_cast<QLabel*>(widget))
            QCOMPARE(label->text(), control.caption);
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            QCOMPARE(button->text(), control.caption);
            QVERIFY(!button->autoDefault() && !button->isDefault());
        }
    }
}
