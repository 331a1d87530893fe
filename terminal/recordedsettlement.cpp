#include "terminal/recordedsettlement.h"

#include "core/failure.h"
#include "core/money.h"
#include "platform/dialogs.h"
#include "printing/lineprinter.h"
#include "printing/receipt.h"
#include "store/store.h"
#include "terminal/storewaits.h"

#include <QElapsedTimer>
#include <QScopeGuard>

namespace {

const auto timeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// Between two attempts at settling a printed sale; each attempt itself reconnects for up to the
// connect timeout.
constexpr int retryPauseMs = 1000;

// A settlement whose commit lost its answer may have been committed: the journal says.
void settleAfterReconnecting(Store& conn, int number, const QString& reference) {
    const std::optional<SaleRecord> recorded = conn.sale(number);
    if (recorded && recorded->state == SaleState::Settled)
        return;
    conn.settleSale(number, reference, QStringLiteral("与数据库服务器的连接中断后重新连接结算"));
}

// The receipt is out: its money goes into the books once the server is reached again.
void settlePrintedSale(Store& conn, const SaleRecord& sale, const QString& reference, StoreWaits& waits) {
    QElapsedTimer retrying;
    retrying.start();
    try {
        conn.settleSale(sale.number, reference, QString());
        return;
    } catch (const ServerUnreachable&) {
    }
    const int retryMs = settleRetryMs();
    const auto plainWaiting = qScopeGuard([&] { waits.setWaitingText(QString()); });
    for (;;) {
        const qint64 secondsLeft = std::max<qint64>(0, (retryMs - retrying.elapsed() + 999) / 1000);
        const QString waiting = QStringLiteral("小票已打印, 正在重新连接数据库服务器, 以记录销售单 %1 (还有 %2 秒)…")
                                    .arg(sale.number)
                                    .arg(secondsLeft);
        waits.pause(waiting, retryPauseMs);
        waits.setWaitingText(waiting);
        try {
            settleAfterReconnecting(conn, sale.number, reference);
            return;
        } catch (const ServerUnreachable& unreachable) {
            if (retrying.elapsed() + retryPauseMs >= retryMs)
                throw Failure(
                    unreachable.message() +
                    QStringLiteral("\n销售单 %1 的小票已经打印, 销售额还没有记入; 下次启动时结算。").arg(sale.number));
        }
    }
}

} // namespace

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
    settlePrintedSale(conn, sale, reference, waits);
}

QString leftSaleQuestion(const SaleRecord& sale, const QString& printer) {
    return QStringLiteral("上次程序中断时, 这笔销售的小票正在打印:\n单号: %1\n时间: %2\n合计: %3元\n打印机: %4\n\n"
                          "小票打印出来了吗?")
        .arg(QString::number(sale.number), sale.time.toString(QStringLiteral("yyyy年MM月dd日 hh:mm:ss")),
             moneyText(sale.goodsTotal), printer);
}

namespace {

// The printer a sale went to that keeps no record of its jobs: the one the sale kept, or, for a
// sale that kept none, the one Config.ini names.
QString printerWithoutRecord(const SaleRecord& sale, LinePrinter& printer) {
    const QString reference =
        LinePrinter::isNoRecordReference(sale.jobReference) ? sale.jobReference : printer.referenceBeforeSending();
    if (!LinePrinter::isNoRecordReference(reference))
        return QStringLiteral("小票打印机");
    return reference.sliced(LinePrinter::noRecordReference(QString()).size());
}

// The cashier's answer decides the sale; its remark says why the cashier was asked.
void askTheCashier(Store& conn, Dialogs& dialogs, const SaleRecord& sale, const QString& printer,
                   const QString& why) {
    if (dialogs.askYesNo(leftSaleQuestion(sale, printer), QStringLiteral("询问")))
        conn.settleSale(sale.number, sale.jobReference,
                        QStringLiteral("程序中断后结算: ") + why + QStringLiteral("收银员确认小票已打印出来"));
    else
        conn.dropSale(sale.number,
                      QStringLiteral("程序中断后作废: ") + why + QStringLiteral("收银员确认小票没有打印出来"));
}

} // namespace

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
            // Its receipt may well have come out, and the print system that could tell does not
            // answer: the paper in the cashier's hand decides, as for a printer without records.
            askTheCashier(conn, dialogs, sale, QStringLiteral("系统打印服务 (现在无法询问)"),
                          QStringLiteral("打印服务无法询问, "));
            break;
        case JobFate::NoRecord:
            askTheCashier(conn, dialogs, sale, printerWithoutRecord(sale, printer), QString());
            break;
        }
    }
}
