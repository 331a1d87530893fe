#pragma once

#include "store/addedtables.h"
#include "store/shift.h"

#include <QString>

namespace sql {

// The shifts: 班次, one row per shift of an operator, opened with its float and closed at its
// handover with the cash expected, counted and the difference; 存取款, the cash put into and
// taken out of the drawer in a shift and the drawer opened without a sale, each with its
// reason, kept under the journal's printing rule. Nothing outside store/ includes this.
const TableSet& shiftsTables();

// 当班, 打印中, 已交班 as 班次's 状态 holds them.
QString shiftStateText(ShiftState state);

} // namespace sql
