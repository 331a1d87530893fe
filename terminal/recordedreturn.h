#pragma once

#include <QString>

#include <optional>

class LinePrinter;
class Store;
class StoreWaits;
struct ReturnRecord;
struct ReturnsSoFar;

// Records a return under the journal's rule: written as being printed, its refund receipt
// printed (opening the cash drawer when cash goes back), and once the printer has the job,
// the return settled with its refund off the takings of its day in one transaction. A receipt
// that fails leaves the return dropped and throws the printer's failure: nothing is refunded.
// Returns the return's number; none when the sale's returns are no longer what seen says
// (another till returned from it meanwhile), and then nothing is written or printed. A printed
// return whose settlement cannot reach the server is settled as a printed sale is (settlePrinted).
std::optional<int> refundWithReceipt(Store& conn, LinePrinter& printer, ReturnRecord record, const ReturnsSoFar& seen,
                                     StoreWaits& waits);

// The name a refund receipt's job goes to the printer under, by which it is found again.
QString refundJobName(const ReturnRecord& record);

// The start-up's question for a return whose refund receipt only the paper can tell about,
// sent to the printer named.
QString leftReturnQuestion(const ReturnRecord& record, const QString& printer);

// What the till says when the extensions are on and the database cannot take the returns.
QString returnsOffMessage();
