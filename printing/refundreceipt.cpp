/*
 * Prints the slip for returned goods from a ReturnRecord, with the column header and item lines of
 * the sale receipt, so both papers share their columns. The job reference comes from EndDocument,
 * the last step.
 */
#include "printing/refundreceipt.h"

#include "core/money.h"
#include "core/printedtext.h"
#include "core/salebarcode.h"
#include "core/scalelabel.h"
#include "printing/lineprinter.h"
#include "printing/printedheader.h"
#include "printing/receipt.h"

QString PrintRefundReceipt(LinePrinter& printer, const ReturnRecord& record, const QString& jobName,
                           const QString& copyMark) {
    try {
        printer.setJobName(jobName);
        printer.PrintLine(copyMark + QStringLiteral("退货单"));
        printDateTimeOperator(printer, record.time, record.operatorName);
        printer.PrintLine(QStringLiteral("退货号: ") + QString::number(record.number));
        printer.PrintLine(QStringLiteral("原单号: ") + QString::number(record.saleNumber));
        printer.PrintLine(ruler());
        printer.PrintLine(receiptColumnHeader());
        // The amount is the one kept in the record, whereas the sale receipt asks the line for its
        // subtotal.
        for (const ReturnLine& line : record.lines)
            printItemLine(printer, line.name, quantityText(line.quantity, line.weighing), line.price, line.amount);
        printer.PrintLine(ruler());
        printer.PrintLine(QStringLiteral("退款: ") + moneyText(record.total) + QStringLiteral("元"));
        // Unlike the receipt's tenders, no amount is tested here: each entry of refunds() gets a
        // line.
        for (const TenderAmount& refund : record.refunds())
            printer.PrintLine(refund.name + QStringLiteral(": ") + moneyText(refund.amount) + QStringLiteral("元"));
        printer.PrintLine(ruler());
        printer.EndLine();
        printer.PrintLine(ruler());
        printer.PrintBarcode(returnBarcodeText(record.number));
        return printer.EndDocument();
    } catch (...) {
        // The lines printed so far are dropped before the failure goes on to the caller.
        printer.discardDocument();
        throw;
    }
}
