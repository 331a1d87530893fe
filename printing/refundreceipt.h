#pragma once

#include "store/salereturn.h"

#include <QString>

class LinePrinter;

// Prints a return's refund receipt as one document under jobName and returns the job
// reference: "退货单", the date, the time and the operator, the return's number and the sale's
// (原单号), the lines given back at the receipt's columns, the refund and how it is paid back
// (cash, cheque, card and the named
// tenders above zero), and at its end the return's number as a barcode
// (core/salebarcode.h). A copy carries copyMark in front of its first line. Throws
// Failure when a step fails; a document abandoned half-way is dropped, never sent.
QString PrintRefundReceipt(LinePrinter& printer, const ReturnRecord& record, const QString& jobName = {},
                           const QString& copyMark = {});
