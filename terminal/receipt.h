#pragma once

#include "store/sale.h"

#include <QString>

class Clock;
class LinePrinter;
class Store;

// Prints the receipt of an operator's pending sale as one document, with the shop name and
// the note of Config.ini in the program folder, and returns the goods total, summed
// unrounded while the item lines are printed. Throws Failure when a step fails; a document
// abandoned half-way is dropped, never sent.
double PrintReceipt(Store& conn, LinePrinter& printer, const Clock& clock, const QString& folder,
                    const QString& operatorName, double cash, double cheque, double card, double tendered);

// The sale a receipt of the operator's pending sale shows, read before anything is printed:
// the lines with their articles' present names and prices, the goods total summed
// unrounded, the tenders above zero, change = tendered - goods total, the shop name and
// footer note of Config.ini in the program folder, the clock's time. Not yet numbered.
SaleRecord receiptSale(Store& conn, const Clock& clock, const QString& folder, const QString& operatorName, double cash,
                       double cheque, double card, double tendered);
// Prints a sale's receipt as one document under jobName and returns the job reference.
// A copy carries copyMark in front of its first line. A failing step sends nothing.
QString printReceiptOf(LinePrinter& printer, const SaleRecord& sale, const QString& jobName = {},
                       const QString& copyMark = {});
