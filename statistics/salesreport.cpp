#include "statistics/salesreport.h"

#include "core/datekeys.h"
#include "platform/clock.h"
#include "platform/lineprinter.h"
#include "statistics/periodtotals.h"
#include "terminal/receipt.h"

void printSalesReport(Store& conn, LinePrinter& printer, const Clock& clock, const QString& operatorName) {
    const QStringList lines = periodTotalLines(computePeriodTotals(conn, clock));
    const QDateTime now = clock.now();
    printer.PrintLine(printedDate(now.date()));
    printer.PrintLine(printedTime(now.time()) + QStringLiteral(" 操作员: ") + operatorName);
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
