#pragma once

#include "store/addedtables.h"

namespace sql {

// The journal's chain: 校验链, one row per finished record in the order of the commits that
// finished them (序号 from 1), with the record's kind, number and day, the hash before it and
// its own; 校验链起点, for each kind, the highest number finished before the chain began.
const TableSet& chainTables();

} // namespace sql
