#pragma once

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
