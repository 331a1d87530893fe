#include "terminal/recordedsettlement.h"

#include "core/failure.h"
#include "core/money.h"
#include "platform/dialogs.h"
#include "printing/lineprinter.h"
#include "printing/receipt.h"
#include "store/store.h"

namespace {

const auto timeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

} // namespace

QString receiptJobName(const SaleRecord& sale) {
    return QStringLiteral("Corvane 销售单 %1 %2").arg(sale.number).arg(sale.time.toString(timeFormat));
}

QString journalOffMessage() {
    return QStringLiteral("数据库中不能建立销售记录(销售单、销售明细), 本次运行不记录每笔销售。");
}

void settleWithReceipt(Store& conn, LinePrinter& printer, SaleRecord sale, ReceiptNumber number) {
    if (!conn.journalOn()) {
        PrintReceipt(printer, sale);
        conn.addTakings(sale.dayKey, sale.goodsTotal);
        conn.deletePendingLines(sale.operatorName);
        return;
    }
    // Kept with the sale before a byte goes out, so that a start-up after a kill knows whom
    // to ask about the receipt.
    sale.jobReference = printer.referenceBeforeSending();
    sale.number = conn.beginSale(sale);
    QString reference;
    try {
        reference = PrintReceipt(printer, sale, receiptJobName(sale), QString(), number);
    } catch (const Failure& failure) {
        // The printer's failure is the one to report; a sale that cannot be dropped now is
        // still being printed and is dropped at the next start-up.
        try {
            conn.dropSale(sale.number, failure.message());
        } catch (const Failure&) {
        }
        throw;
    }
    conn.settleSale(sale.number, reference, QString());
}

QString leftSaleQuestion(const SaleRecord& sale) {
    const QString printer = sale.jobReference.sliced(LinePrinter::noRecordReference(QString()).size());
    return QStringLiteral("上次程序中断时, 这笔销售的小票正在打印:\n单号: %1\n时间: %2\n合计: %3元\n打印机: %4\n\n"
                          "小票打印出来了吗?")
        .arg(QString::number(sale.number), sale.time.toString(QStringLiteral("yyyy年MM月dd日 hh:mm:ss")),
             moneyText(sale.goodsTotal), printer);
}

void settleLeftSales(Store& conn, LinePrinter& printer, Dialogs& dialogs, const QString& operatorName) {
    if (!conn.journalOn())
        return;
    for (const SaleRecord& sale : conn.salesBeingPrinted(operatorName)) {
        switch (printer.jobFate(sale.jobReference, receiptJobName(sale))) {
        case JobFate::Reached:
            conn.settleSale(sale.number, sale.jobReference, QStringLiteral("程序中断后结算: 小票已送到打印机"));
            break;
        case JobFate::Lost:
            conn.dropSale(sale.number, QStringLiteral("程序中断后作废: 小票没有送到打印机"));
            break;
        case JobFate::Unknown:
            // Its receipt may well have come out: dropping it would leave money in no book.
            // It stays being printed, and a later start-up, with the print system back, decides.
            break;
        case JobFate::NoRecord:
            if (dialogs.askYesNo(leftSaleQuestion(sale), QStringLiteral("询问")))
                conn.settleSale(sale.number, sale.jobReference,
                                QStringLiteral("程序中断后结算: 收银员确认小票已打印出来"));
            else
                conn.dropSale(sale.number, QStringLiteral("程序中断后作废: 收银员确认小票没有打印出来"));
            break;
        }
    }
}
