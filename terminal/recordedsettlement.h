#pragma once

#include "printing/receipt.h"

#include <QString>

#include <functional>

class Dialogs;
class LinePrinter;
class Store;
class StoreWaits;
struct SaleRecord;

// Settles the operator's pending sale, read as receiptSale reads it: its receipt printed and
// the goods total added to the takings of the receipt's day, the operator's pending lines
// deleted. With the journal on, the sale is written as being printed before its receipt is
// sent, and once the printer has the job, takings, settled sale and deleted lines are one
// transaction; a receipt that fails leaves the sale dropped and the pending lines in place.
// The receipt carries the sale's number as number says. Throws Failure. A printed sale whose
// settlement cannot reach the server is settled once the till reaches it again, retried for up
// to settleRetryMs() with the status line saying so; when that fails too, the Failure says that
// the receipt is out and the sale is left being printed for the next start.
void settleWithReceipt(Store& conn, LinePrinter& printer, SaleRecord sale, StoreWaits& waits,
                       ReceiptNumber number = ReceiptNumber::Left);

// How long a printed sale's settlement is retried: a minute, or CORVANE_SETTLE_RETRY_MS.
int settleRetryMs();

// A record of the journal whose receipt is out, to be settled into the books.
struct PrintedRecord {
    // How the till names it while it waits: "销售单 12", "退货单 3".
    QString named;
    // What its settlement records: "销售额", "退款".
    QString money;
    // Settles it with the remark.
    std::function<void(const QString& remark)> settle;
    // Whether a settlement whose answer was lost went through after all.
    std::function<bool()> settled;
};

// Settles a record whose receipt is out; when the server cannot be reached, again once the
// till reaches it, retried for up to settleRetryMs() with the status line saying so. When that
// fails too, the Failure says that the receipt is out and the record is left being printed for
// the next start.
void settlePrinted(const PrintedRecord& record, StoreWaits& waits);

// At start-up, for each sale and then each return of the operator left being printed by a run
// that ended early (another till's may be printing now): settled when its receipt reached the
// printer, dropped when it did not; the journal's remark says which. One whose fate the print
// system cannot tell now stays being printed. One sent to a printer that keeps no record of
// its jobs (a device, a network printer, also one that kept no reference but went to such a
// printer named by Config.ini) is the cashier's to decide, never looked up in the print system:
// the question names the sale or the return and the printer, Yes settles it into its own day,
// No drops it, and the remark keeps the answer.
void settleLeftSales(Store& conn, LinePrinter& printer, Dialogs& dialogs, const QString& operatorName);

// The question of settleLeftSales for a sale whose receipt only the paper can tell about.
QString leftSaleQuestion(const SaleRecord& sale, const QString& printer);

// The name a sale's receipt job goes to the printer under, by which it is found again.
QString receiptJobName(const SaleRecord& sale);

// What the till says once at start-up when the database cannot take the journal.
QString journalOffMessage();
