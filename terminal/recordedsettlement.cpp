#include "terminal/recordedsettlement.h"

#include "core/failure.h"
#include "core/money.h"
#include "platform/dialogs.h"
#include "printing/lineprinter.h"
#include "printing/receipt.h"
#include "store/store.h"
#include "terminal/recordedreturn.h"
#include "terminal/recordedshift.h"
#include "terminal/storewaits.h"

#include <QElapsedTimer>
#include <QScopeGuard>

#include <functional>

namespace {

const auto timeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// Between two attempts at settling a printed sale; each attempt itself reconnects for up to the
// connect timeout.
constexpr int retryPauseMs = 1000;

} // namespace

// The receipt is out: its money goes into the books once the server is reached again. A
// settlement whose commit lost its answer may have been committed: the journal says.
void settlePrinted(const PrintedRecord& record, StoreWaits& waits) {
    QElapsedTimer retrying;
    retrying.start();
    try {
        record.settle(QString());
        return;
    } catch (const ServerUnreachable&) {
    }
    const int retryMs = settleRetryMs();
    const auto plainWaiting = qScopeGuard([&] { waits.setWaitingText(QString()); });
    for (;;) {
        const qint64 secondsLeft = std::max<qint64>(0, (retryMs - retrying.elapsed() + 999) / 1000);
        const QString waiting = QStringLiteral("小票已打印, 正在重新连接数据库服务器, 以记录%1 (还有 %2 秒)…")
                                    .arg(record.named)
                                    .arg(secondsLeft);
        waits.pause(waiting, retryPauseMs);
        waits.setWaitingText(waiting);
        try {
            if (!record.settled())
                record.settle(QStringLiteral("与数据库服务器的连接中断后重新连接结算"));
            return;
        } catch (const ServerUnreachable& unreachable) {
            if (retrying.elapsed() + retryPauseMs >= retryMs)
                throw Failure(unreachable.message() +
                              QStringLiteral("\n%1 的小票已经打印, %2还没有记入; 下次启动时结算。")
                                  .arg(record.named, record.money));
        }
    }
}

int settleRetryMs() {
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("CORVANE_SETTLE_RETRY_MS", &ok);
    return ok && ms > 0 ? ms : 60000;
}

QString receiptJobName(const SaleRecord& sale) {
    return QStringLiteral("Corvane 销售单 %1 %2").arg(sale.number).arg(sale.time.toString(timeFormat));
}

QString journalOffMessage() {
    return QStringLiteral("数据库中不能建立销售记录(销售单、销售明细), 本次运行不记录每笔销售。");
}

void settleWithReceipt(Store& conn, LinePrinter& printer, SaleRecord sale, StoreWaits& waits, ReceiptNumber number) {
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
    settlePrinted({QStringLiteral("销售单 ") + QString::number(sale.number), QStringLiteral("销售额"),
                   [&](const QString& remark) { conn.settleSale(sale.number, reference, remark); },
                   [&] {
                       const std::optional<SaleRecord> recorded = conn.sale(sale.number);
                       return recorded && recorded->state == SaleState::Settled;
                   }},
                  waits);
}

QString leftSaleQuestion(const SaleRecord& sale, const QString& printer) {
    return QStringLiteral("上次程序中断时, 这笔销售的小票正在打印:\n单号: %1\n时间: %2\n合计: %3元\n打印机: %4\n\n"
                          "小票打印出来了吗?")
        .arg(QString::number(sale.number), sale.time.toString(QStringLiteral("yyyy年MM月dd日 hh:mm:ss")),
             moneyText(sale.goodsTotal), printer);
}

namespace {

// The printer a record went to that keeps no record of its jobs: the one the record kept, or,
// for one that kept none, the one Config.ini names.
QString printerWithoutRecord(const QString& jobReference, LinePrinter& printer) {
    const QString reference =
        LinePrinter::isNoRecordReference(jobReference) ? jobReference : printer.referenceBeforeSending();
    if (!LinePrinter::isNoRecordReference(reference))
        return QStringLiteral("小票打印机");
    return reference.sliced(LinePrinter::noRecordReference(QString()).size());
}

// A record of the journal that a run left being printed, and what deciding it does.
struct LeftRecord {
    QString jobReference;
    QString jobName;
    // Asked when only the paper can tell whether its receipt came out; names the printer.
    std::function<QString(const QString& printer)> question;
    std::function<void(const QString& jobReference, const QString& remark)> settle;
    std::function<void(const QString& remark)> drop;
};

void decide(const LeftRecord& record, LinePrinter& printer, Dialogs& dialogs) {
    switch (printer.jobFate(record.jobReference, record.jobName)) {
    case JobFate::Reached:
        record.settle(record.jobReference, QStringLiteral("程序中断后结算: 小票已送到打印机"));
        break;
    case JobFate::Lost:
        record.drop(QStringLiteral("程序中断后作废: 小票没有送到打印机"));
        break;
    case JobFate::Unknown:
        // A job the print system still holds may yet print: dropping it would leave money in no
        // book, and only the print system can tell. It stays being printed, and a later
        // start-up, with the print system back, decides.
        break;
    case JobFate::NoRecord:
        if (dialogs.askYesNo(record.question(printerWithoutRecord(record.jobReference, printer)),
                             QStringLiteral("询问")))
            record.settle(record.jobReference, QStringLiteral("程序中断后结算: 收银员确认小票已打印出来"));
        else
            record.drop(QStringLiteral("程序中断后作废: 收银员确认小票没有打印出来"));
        break;
    }
}

} // namespace

void settleLeftSales(Store& conn, LinePrinter& printer, Dialogs& dialogs, const QString& operatorName) {
    if (!conn.journalOn())
        return;
    for (const SaleRecord& sale : conn.salesBeingPrinted(operatorName)) {
        decide(
            {sale.jobReference, receiptJobName(sale),
             [&](const QString& printerName) { return leftSaleQuestion(sale, printerName); },
             [&](const QString& reference, const QString& remark) { conn.settleSale(sale.number, reference, remark); },
             [&](const QString& remark) { conn.dropSale(sale.number, remark); }},
            printer, dialogs);
    }
    if (conn.returnsOn()) {
        for (const ReturnRecord& record : conn.returnsBeingPrinted(operatorName)) {
            decide({record.jobReference, refundJobName(record),
                    [&](const QString& printerName) { return leftReturnQuestion(record, printerName); },
                    [&](const QString& reference, const QString& remark) {
                        conn.settleReturn(record.number, reference, remark);
                    },
                    [&](const QString& remark) { conn.dropReturn(record.number, remark); }},
                   printer, dialogs);
        }
    }
    if (!conn.shiftsOn())
        return;
    for (const CashMovement& movement : conn.cashMovementsBeingPrinted(operatorName)) {
        decide({movement.jobReference, cashSlipJobName(movement),
                [&](const QString& printerName) { return leftCashMovementQuestion(movement, printerName); },
                [&](const QString& reference, const QString& remark) {
                    conn.settleCashMovement(movement.number, reference, remark);
                },
                [&](const QString& remark) { conn.dropCashMovement(movement.number, remark); }},
               printer, dialogs);
    }
    // A handover that did not come out leaves the shift open, as it was.
    for (const Shift& shift : conn.shiftsBeingPrinted(operatorName)) {
        decide({shift.jobReference, handoverJobName(shift),
                [&](const QString& printerName) { return leftHandoverQuestion(shift, printerName); },
                [&](const QString& reference, const QString& remark) {
                    conn.settleHandover(shift.number, reference, remark);
                },
                [&](const QString& remark) { conn.dropHandover(shift.number, remark); }},
               printer, dialogs);
    }
}
