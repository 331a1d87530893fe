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
