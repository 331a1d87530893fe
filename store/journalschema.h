#pragma once

#include <QStringList>

namespace sql {

// The statements that make the sales journal; a sale's lines are kept by 单号 and 行号. Number
// columns read %2, filled in by sql::forEngine.
const QStringList& journalSchema();

// Before the database's shape is changed: the verified copy of the file (journal.cpp).
void keepCopyBeforeSchemaChange(const QString& path);

} // namespace sql
