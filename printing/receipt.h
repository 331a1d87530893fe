#pragma once

#include "store/sale.h"

#include <QString>

class LinePrinter;

// Prints a sale's receipt as one document under jobName and returns the job reference: the
// greeting with the shop name, date, time and operator, the item lines, the goods total, the
// tenders above zero, the change and the footer note. A copy carries copyMark in front of its
// first line. Throws Failure when a step fails; a document abandoned half-way is dropped,
// never sent.
QString PrintReceipt(LinePrinter& printer, const SaleRecord& sale, const QString& jobName = {},
                     const QString& copyMark = {});
