/*
 * Prints both lines from the one moment passed in, so date and time agree even around midnight.
 */
#include "printing/printedheader.h"

#include "core/datekeys.h"
#include "printing/lineprinter.h"

#include <QDateTime>

void printDateTimeOperator(LinePrinter& printer, const QDateTime& now, const QString& operatorName) {
    printer.PrintLine(printedDate(now.date()));
    printer.PrintLine(printedTime(now.time()) + QStringLiteral(" 操作员: ") + operatorName);
}
