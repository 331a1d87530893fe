#pragma once

#include <QStringList>

namespace sql {

// The statements that make the sales journal; a sale's lines are kept by 单号 and 行号. Number
// columns read %2, filled in by sql::forEngine.
const QStringList& journalSchema();

} // namespace sql
