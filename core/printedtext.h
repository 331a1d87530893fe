#pragma once

#include <QString>

// The number of character cells a text takes on a printed or fixed-width line: a Chinese
// (wide) character takes two, any other one.
int textCells(const QString& text);
// The cells of one character (a code point).
int characterCells(char32_t character);

// The 51-character line that frames receipts and reports.
QString ruler();
