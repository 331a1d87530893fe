/*
 * Drives one return window from a callback handed to whenModalOpens, so the call must come before
 * the code that opens the window. The callback types the number, plays the steps through key
 * events, copies what the window shows into seen, then confirms or leaves.
 */
#include "support/returndriving.h"

#include "support/counterdriving.h"
#include "support/modalwindow.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidget>

void answerReturnWindow(WindowSeen* seen, const QString& number, const QStringList& steps, bool confirm,
                        std::function<void()> before) {
    // The callback holds copies of number, steps and before, but seen only as a pointer, so the
    // WindowSeen must outlive the window.
    whenModalOpens([=](QWidget* window) {
        seen->opened = true;
        seen->title = window->windowTitle();
        // A check that fails returns at once: the window is closed all the same.
        const auto close = qScopeGuard([window] {
            if (window->isVisible())
                static_cast<QDialog*>(window)->reject();
        });
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto* box = window->findChild<QLineEdit*>(QStringLiteral("单号"));
        auto* list = window->findChild<QTreeWidget*>(QStringLiteral("list"));
        auto* quantity = window->findChild<QLineEdit*>(QStringLiteral("数量"));
        QVERIFY(box && list && quantity);
        // A null number leaves the box as it is; an empty one that is not null still clears it and
        // presses Enter.
        if (!number.isNull()) {
            box->clear();
            QTest::keyClicks(box, number);
            QTest::keyClick(box, Qt::Key_Return);
        }
        for (const QString& step : steps) {
            if (step == QStringLiteral("全部")) {
                QTest::keyClick(list, Qt::Key_F2);
                continue;
            }
            const QStringList parts = step.split(u':');
            QTest::keyClick(list, Qt::Key_Home);
            for (int line = 1; line < parts.at(0).toInt(); ++line)
                QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
            QTest::keyClicks(quantity, parts.at(1));
            QTest::keyClick(quantity, Qt::Key_Return);
        }
        // Read before F12, which may close the window.
        seen->sale = window->findChild<QLabel*>(QStringLiteral("销售单"))->text();
        seen->rows = listRows(list);
        seen->refund = window->findChild<QLabel*>(QStringLiteral("退款"))->text();
        if (before)
            before();
        if (confirm)
            QTest::keyClick(list, Qt::Key_F12);
        if (window->isVisible())
            QTest::keyClick(list, Qt::Key_Escape);
    });
}
