#pragma once

#include <QList>
#include <QRect>
#include <QString>

class QWidget;

// A control of a window as it should stand: its name, its place in pixels and, for labels
// and buttons, its caption.
struct ExpectedControl {
    const char* name;
    QRect pixels;
    QString caption;
};

// Compares each named control of the window; a button must never be a default button.
// Records a test failure at the first difference.
void compareControls(const QWidget* window, const QList<ExpectedControl>& expected);

// The number, name and price rows of the add-goods and edit-goods windows, which both build
// them alike; their buttons follow in each window's own list.
QList<ExpectedControl> goodsRows();

// Tabs from the control that has the focus, and expects the focus on each of the order in
// turn. Records a test failure at the first control that does not get it.
void compareTabOrder(const QList<QWidget*>& order);
