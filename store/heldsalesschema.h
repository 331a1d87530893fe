#pragma once

#include "store/addedtables.h"

namespace sql {

// The held sales: 挂单, one row per sale put aside, and 挂单明细, its pending lines by 挂单号
// and 行号.
const TableSet& heldSalesTables();

} // namespace sql
