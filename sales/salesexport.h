#pragma once

#include "store/sale.h"

#include <QByteArray>
#include <QList>

// The settled sales as CSV, one row per sale line under a header row: UTF-8 with a byte-order
// mark and CRLF line ends, so that spreadsheet programs open the Chinese text as it is. The
// sale's own amounts (its goods total, discount, 抹零, amount due, each tender, the named
// ones in the order first met, and the change) stand on its first line only, so that a
// column's sum is the sales' sum.
QByteArray salesCsv(const QList<SaleRecord>& sales);
