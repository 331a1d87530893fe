#pragma once

#include "store/addedtables.h"

namespace sql {

// The sales journal: 销售单, one row per sale, and 销售明细, its lines by 单号 and 行号.
const TableSet& journalTables();

} // namespace sql
