#pragma once

#include <QFont>

#include <utility>

class QLabel;
class QLineEdit;
class QWidget;

// The face of every control of the catalogue windows: "宋体" 9 pt.
QFont catalogueFont();

// The rows the add and edit windows share, top to bottom.
enum class GoodsRow { Number, Name, Price };
// A row's label and its box, named (Label1 and Text1 for the number, 2 the name, 3 the price),
// placed and captioned alike in both windows. The box is named for screen readers after its
// label, whose buddy it is.
std::pair<QLabel*, QLineEdit*> makeGoodsRow(QWidget* window, GoodsRow row);

// Shows a catalogue window, or brings it to the front as it is when it is open already.
void showInFront(QWidget* window);
