/*
 * Prints the period totals as one page: year, month and day share a block between rulers, and the
 * total of all time has its own.
 */
#include "statistics/salesreport.h"

#include "platform/clock.h"
#include "printing/lineprinter.h"
#include "printing/printedheader.h"
#include "statistics/periodtotals.h"

void printSalesReport(Store& conn, LinePrinter& printer, const Clock& clock, const QString& operatorName) {
    const QStringList lines = periodTotalLines(computePeriodTotals(conn, clock));
    // The clock is read again here, so the printed time is that of printing, not of summing.
    printDateTimeOperator(printer, clock.now(), operatorName);
    printer.PrintLine(ruler());
    printer.PrintLine(lines.at(0));
    printer.PrintLine(lines.at(1));
    printer.PrintLine(lines.at(2));
    printer.PrintLine(ruler());
    printer.PrintLine(lines.at(3));
    printer.PrintLine(ruler());
    printer.EndLine();
    printer.PrintLine(ruler());
    printer.EndDocument();
}
