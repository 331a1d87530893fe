#pragma once

#include "store/addedtables.h"

namespace sql {

// The held sales: 挂单, one row per sale put aside, and 挂单明细, its pending lines by 挂单号
// and 行号.
const TableSet& heldSalesTables();

// 挂单待定: a held sale made of the lines of a sale still being printed, by 挂单号, with that
// sale's 单号. A set of its own, so that a database with the held sales of before is given it.
const TableSet& heldWaitingTables();

} // namespace sql
