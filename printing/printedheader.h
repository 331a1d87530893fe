#pragma once

#include "core/printedtext.h"

#include <QString>

class QDateTime;
class LinePrinter;

// The head of the receipt and of the sales report: the date on one line, then the time and
// the operator.
void printDateTimeOperator(LinePrinter& printer, const QDateTime& now, const QString& operatorName);
