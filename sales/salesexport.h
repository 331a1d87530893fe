#pragma once

#include "store/sale.h"
#include "store/salereturn.h"

#include <QByteArray>
#include <QList>

// The settled sales and returns as CSV, one row per line under a header row: UTF-8 with a
// byte-order mark and CRLF line ends, so that spreadsheet programs open the Chinese text as it
// is. The sales' lines come first; then each settled return's lines with its time and operator,
// the number (单号) and line (行号) of the sale they came back from, the quantity and the amount
// negative, and the return's number in the last column (退货号), which a sale's lines leave empty.
// A sale's own amounts (its goods total, discount, 抹零, amount due, each tender, the named ones
// in the order first met, and the change) stand on its first line only, and a return's refund
// and what it gave back to each tender, negative, on its first line: so a column sums to the
// records' net.
QByteArray salesCsv(const QList<SaleRecord>& sales, const QList<ReturnRecord>& returns);
