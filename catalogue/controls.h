#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QRect;
class QWidget;

// The controls of the catalogue windows: each carries its name as objectName, in "宋体" 9 pt.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, const QRect& geometry);
// A text box named for screen readers after the label beside it.
QLineEdit* makeBox(QWidget* parent, const char* name, QLabel* label, const QRect& geometry);
// A button that Enter in a box never presses.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, const QRect& geometry);

// Shows a catalogue window, or brings it to the front as it is when it is open already.
void showInFront(QWidget* window);
