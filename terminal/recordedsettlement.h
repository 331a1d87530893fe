#pragma once

#include <QString>

class LinePrinter;
class Store;
struct SaleRecord;

// Settles the operator's pending sale, read as receiptSale reads it: its receipt printed and
// the goods total added to the takings of the receipt's day, the operator's pending lines
// deleted. With the journal on, the sale is written as being printed before its receipt is
// sent, and once the printer has the job, takings, settled sale and deleted lines are one
// transaction; a receipt that fails leaves the sale dropped and the pending lines in place.
// Throws Failure.
void settleWithReceipt(Store& conn, LinePrinter& printer, SaleRecord sale);

// At start-up, for each sale of the operator left being printed by a run that ended early
// (another till's may be printing now): settled when its receipt reached the printer,
// dropped when it did not; the journal's remark says which. A sale whose fate the print
// system cannot tell now stays being printed.
void settleLeftSales(Store& conn, LinePrinter& printer, const QString& operatorName);

// The name a sale's receipt job goes to the printer under, by which it is found again.
QString receiptJobName(const SaleRecord& sale);

// What the till says once at start-up when the database cannot take the journal.
QString journalOffMessage();
