#pragma once

#include <QString>

// The leading-number rule: the longest leading part of the text that reads as a number.
// Blanks, tabs and line feeds are skipped wherever they stand; "." is the only decimal
// point; E or D starts an exponent; &H and &O read hexadecimal and octal digits.
// No number gives 0. Throws Failure when the number is out of the range of a double.
double leadingNumber(const QString& text);

// A number as it is written into a statement and into lists: at most 15 significant
// digits, whole numbers below 10^15 as plain digits, no leading zeros ("7", "12.5", "1E+15").
QString goodsNumberText(double number);

// goodsNumberText preceded by the place of the sign: one blank, or the minus sign.
QString signedNumberText(double number);
