#pragma once

#include <QString>

#include <optional>

// A cell of a catalogue file read as the add window reads its box, with what the import
// says about it: a problem refuses the row, a warning is only reported.
struct CellValue {
    std::optional<double> value;
    QString problem;
    QString warning;
};

// A goods number: digits as the number box takes them (the blanks the leading-number rule
// skips may stand anywhere, and a fractional part as the till shows one is read), at most
// 15 significant digits, since a goods number is kept and written with 15. A number whose
// text differs from how it is kept (0012 is kept as 12) gives a warning.
CellValue readGoodsNumber(const QString& cell);

// A price: a decimal number, with a leading ¥ or ￥ and thousands separators (1,234.50)
// allowed; anything else, a negative number and an empty cell are refused.
CellValue readPrice(const QString& cell);
