#pragma once

#include <QString>

class Clock;
class LinePrinter;
class Store;
class StoreWaits;
struct SaleRecord;

// Settles the operator's pending sale: its receipt printed and the goods total added to the
// day's takings, the pending lines deleted; returns the goods total. With the journal on, the
// sale is written as being printed before its receipt is sent, and once the printer has the
// job, takings, settled sale and deleted lines are one transaction; a receipt that fails
// leaves the sale dropped and the pending lines in place. Throws Failure.
// A printed sale whose settlement cannot reach the server is settled once the till reaches it
// again, retried for up to settleRetryMs() with the status line saying so; when that fails too,
// the Failure says that the receipt is out and the sale is left being printed for the next start.
double settleWithReceipt(Store& conn, LinePrinter& printer, const Clock& clock, const QString& folder,
                         const QString& operatorName, double cash, double cheque, double card, double tendered,
                         StoreWaits& waits);

// How long a printed sale's settlement is retried: a minute, or CORVANE_SETTLE_RETRY_MS.
int settleRetryMs();

// At start-up, for each sale of the operator left being printed by a run that ended early
// (another till's may be printing now): settled when its receipt reached the printer,
// dropped when it did not; the journal's remark says which. A sale whose fate the print
// system cannot tell now stays being printed.
void settleLeftSales(Store& conn, LinePrinter& printer, const QString& operatorName);

// The name a sale's receipt job goes to the printer under, by which it is found again.
QString receiptJobName(const SaleRecord& sale);

// What the till says once at start-up when the database cannot take the journal.
QString journalOffMessage();
