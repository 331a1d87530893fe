#pragma once

#include <QString>

class Clock;
class LinePrinter;
class Store;

// The 打印 command of 业绩: one page with the date, the time and operator, and the period
// totals between rulers. The totals are summed before the first line is printed, so a
// database failure leaves nothing printed. Throws Failure when a step fails.
void printSalesReport(Store& conn, LinePrinter& printer, const Clock& clock, const QString& operatorName);
