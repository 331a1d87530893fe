#include "terminal/recordedreturn.h"

#include "core/failure.h"
#include "core/money.h"
#include "printing/lineprinter.h"
#include "printing/refundreceipt.h"
#include "store/store.h"
#include "terminal/recordedsettlement.h"

QString refundJobName(const ReturnRecord& record) {
    return QStringLiteral("Corvane 退货单 %1 %2")
        .arg(record.number)
        .arg(record.time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

QString returnsOffMessage() {
    return QStringLiteral("数据库中不能建立退货表(退货单、退货明细), 本次运行不能退货。");
}

std::optional<int> refundWithReceipt(Store& conn, LinePrinter& printer, ReturnRecord record, const ReturnsSoFar& seen,
                                     StoreWaits& waits) {
    // Kept with the return before a byte goes out, so that a start-up after a kill knows whom
    // to ask about the refund receipt.
    record.jobReference = printer.referenceBeforeSending();
    const std::optional<int> number = conn.beginReturn(record, seen);
    if (!number)
        return std::nullopt;
    record.number = *number;
    if (record.cash > 0)
        printer.openCashDrawer();
    QString reference;
    try {
        reference = PrintRefundReceipt(printer, record, refundJobName(record));
    } catch (const Failure& failure) {
        // As for a sale: the printer's failure is the one to report, and a return that cannot
        // be dropped now stays being printed for the next start-up to drop.
        try {
            conn.dropReturn(record.number, failure.message());
        } catch (const Failure&) {
        }
        throw;
    }
    settlePrinted({QStringLiteral("退货单 ") + QString::number(record.number), QStringLiteral("退款"),
                   [&](const QString& remark) { conn.settleReturn(record.number, reference, remark); },
                   [&] {
                       const std::optional<ReturnRecord> recorded = conn.returnRecord(record.number);
                       return recorded && recorded->state == SaleState::Settled;
                   }},
                  waits);
    return number;
}

QString leftReturnQuestion(const ReturnRecord& record, const QString& printer) {
    return QStringLiteral("上次程序中断时, 这张退货单的小票正在打印:\n退货号: %1\n原单号: %2\n时间: %3\n退款: %4元\n"
                          "打印机: %5\n\n小票打印出来了吗?")
        .arg(QString::number(record.number), QString::number(record.saleNumber),
             record.time.toString(QStringLiteral("yyyy年MM月dd日 hh:mm:ss")), moneyText(record.total), printer);
}
