#pragma once

#include <Qt>

#include <QString>

// The row of the pending line a row of the list shows, kept under this role of its first cell.
constexpr int pendingLineRole = Qt::UserRole;

// What the till says once at start-up when the extensions are on and the database cannot
// take the held sales.
QString heldSalesOffMessage();

// The remark of a held sale that a start-up made from the lines a run left behind.
QString interruptedRemark();

// Refuses a typed quantity that is not a whole number from smallest to 9999.
QString quantityRefusedMessage(int smallest);
