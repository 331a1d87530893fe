#pragma once

#include "store/sale.h"

#include <QString>

class QSqlQuery;

// The states of the journal's records (sales and returns) as their 状态 column holds them;
// nothing outside store/ includes this.
namespace sql {

// 打印中, 已结算, 已作废.
QString stateText(SaleState state);
SaleState stateFrom(const QString& text);

// Runs a prepared "UPDATE … SET 状态 = ?, 打印作业 = ?, 说明 = ? WHERE number = ? AND 状态 = ?"
// that marks a record still being printed settled or dropped; false when it is not being
// printed (any more), so that no record is settled twice.
bool markBeingPrinted(QSqlQuery& mark, int number, SaleState state, const QString& jobReference, const QString& remark,
                      const QString& what);

} // namespace sql
