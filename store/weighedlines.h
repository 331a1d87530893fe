#pragma once

#include "store/addedtables.h"
#include "store/sale.h"

#include <QList>
#include <QString>

class QSqlDatabase;

// The scale labels' lines: 称重临时, pending lines of their own beside 临时 (one per label, with
// its weight or none and its amount); 挂单称重, those of a held sale; 销售称重, the weight and
// the amount of a journal's line that a label gave. Nothing outside store/ includes this.
namespace sql {

const TableSet& weighedTables();

// Inside the caller's transaction: the operator's weighed pending lines, in their order, put
// to the held sale, and a held sale's put back to the operator's pending sale.
void holdWeighedLines(const QSqlDatabase& db, const QString& operatorName, int heldNumber);
void recallWeighedLines(const QSqlDatabase& db, int heldNumber, const QString& operatorName);

// Inside the caller's transaction: the weighing of each of the sale's lines that has one, by
// the line's number (from 1, as 销售明细 numbers them).
void recordWeighings(const QSqlDatabase& db, int saleNumber, const QList<SaleLine>& lines);

} // namespace sql
