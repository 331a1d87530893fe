#pragma once

#include "store/addedtables.h"

namespace sql {

// The returns: 退货单, one row per return against a sale of the journal, and 退货明细, its lines
// by 退货号 and 行号, each naming the sale's line (原行号) it came back from.
const TableSet& returnsTables();

} // namespace sql
