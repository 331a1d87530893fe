#pragma once

#include "store/sale.h"

#include <QString>

class LinePrinter;

// Whether a receipt carries its sale's number, as it does with the shop extensions on: a line
// "单号: N" under the time and, at its end, the number as a barcode (core/salebarcode.h).
enum class ReceiptNumber { Left, Printed };

// Prints a sale's receipt as one document under jobName and returns the job reference: the
// greeting with the shop name, date, time and operator, the item lines, the goods total, the
// discount, the round-off and the amount due when the sale has them, the tenders above zero
// (the named ones after card), the change and the footer note. A copy carries copyMark in front of its
// first line. A sale without a number (no journal) has none printed. Throws Failure when a
// step fails; a document abandoned half-way is dropped, never sent.
QString PrintReceipt(LinePrinter& printer, const SaleRecord& sale, const QString& jobName = {},
                     const QString& copyMark = {}, ReceiptNumber number = ReceiptNumber::Left);

// The receipt's column header and one item line at its columns (quantity at 10, unit price at
// 15, amount at 24), which the refund receipt shares.
QString receiptColumnHeader();
void printItemLine(LinePrinter& printer, const QString& name, const QString& quantity, double price, double amount);
