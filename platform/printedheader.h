#pragma once

#include <QString>

class QDateTime;
class LinePrinter;

// The 51-character line that frames receipts and reports.
QString ruler();

// The head of the receipt and of the sales report: the date on one line, then the time and
// the operator.
void printDateTimeOperator(LinePrinter& printer, const QDateTime& now, const QString& operatorName);
