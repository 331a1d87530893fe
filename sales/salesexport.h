#pragma once

#include "store/sale.h"

#include <QByteArray>
#include <QList>

// The settled sales as CSV, one row per sale line under a header row: UTF-8 with a byte-order
// mark and CRLF line ends, so that spreadsheet programs open the Chinese text as it is.
QByteArray salesCsv(const QList<SaleRecord>& sales);
