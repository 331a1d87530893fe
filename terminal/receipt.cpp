/*
 * Builds a customer's receipt in two stages: receiptSale gathers pending lines, settings, clock
 * time and tenders into a SaleRecord, and printReceiptOf turns such a record into one print
 * document without reading the store. PrintReceipt runs them in that order, so a failed read
 * throws before anything is printed. The helpers share the printer's current line, which an open
 * print leaves for the next call to continue.
 */
#include "terminal/receipt.h"

#include "core/datekeys.h"
#include "core/money.h"
#include "core/numbers.h"
#include "platform/clock.h"
#include "printing/lineprinter.h"
#include "printing/printedheader.h"
#include "settings/configkeys.h"
#include "store/store.h"
#include "terminal/pendingsale.h"

namespace {

const auto columnHeader = QStringLiteral("名称       数量  单价        小计");
constexpr int quantityColumn = 10;
constexpr int priceColumn = 15;
constexpr int subtotalColumn = 24;
constexpr int noteWrap = 15;

// The name and the first two columns leave the line open and only the subtotal ends it, so the
// four calls must keep their order.
void printItemLines(LinePrinter& printer, const QList<SaleLine>& lines) {
    for (const SaleLine& line : lines) {
        printer.PrintOpen(line.name);
        printer.PrintAtColumn(quantityColumn, goodsNumberText(line.quantity), LinePrinter::Ending::Open);
        printer.PrintAtColumn(priceColumn, moneyText(line.price), LinePrinter::Ending::Open);
        printer.PrintAtColumn(subtotalColumn, moneyText(line.subtotal()), LinePrinter::Ending::End);
    }
}

void printTender(LinePrinter& printer, const QString& label, double amount) {
    if (amount > 0)
        printer.PrintLine(label + moneyText(amount) + QStringLiteral("元"));
}

// The footer note, one character at a time with a line end after every 15th; the CR LF
// that stands for a "\n" counts like any other two characters.
void printNote(LinePrinter& printer, const QString& note) {
    if (note.isEmpty())
        return;
    printer.PrintLine(ruler());
    for (qsizetype i = 0; i < note.size(); ++i) {
        printer.PrintOpen(note.at(i));
        if ((i + 1) % noteWrap == 0)
            printer.EndLine();
    }
    // Closes what is left after the last full 15: a note of 20 characters breaks after the 15th,
    // and this ends the remaining 5.
    printer.EndLine();
}

} // namespace

SaleRecord receiptSale(Store& conn, const Clock& clock, const QString& folder, const QString& operatorName, double cash,
                       double cheque, double card, double tendered) {
    SaleRecord sale;
    sale.shopName = readConfig(ConfigKey::ShopName, folder);
    const QDateTime now = clock.now();
    // Drops the milliseconds: 14:05:09.730 becomes 14:05:09. The day key comes from the same clock
    // reading, so the two agree even around midnight.
    sale.time = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    sale.dayKey = dayKey(now.date());
    sale.operatorName = operatorName;
    for (const PendingLine& line : conn.pendingLines(operatorName)) {
        const PendingRow row = pendingRow(line);
        sale.lines.append({row.number, row.name, row.quantity, row.price});
        sale.goodsTotal += row.subtotal();
    }
    // A negative tender is kept as 0, which printTender then leaves off the paper.
    sale.cash = std::max(cash, 0.0);
    sale.cheque = std::max(cheque, 0.0);
    sale.card = std::max(card, 0.0);
    // Takes tendered as the caller gives it, not as the sum of the three fields above: 100 against
    // goods of 87.5 gives 12.5.
    sale.change = tendered - sale.goodsTotal;
    sale.note = readConfig(ConfigKey::FooterNote, folder);
    return sale;
}

QString printReceiptOf(LinePrinter& printer, const SaleRecord& sale, const QString& jobName, const QString& copyMark) {
    try {
        printer.setJobName(jobName);
        printer.PrintLine(copyMark + QStringLiteral("欢迎光临") + sale.shopName);
        printDateTimeOperator(printer, sale.time, sale.operatorName);
        printer.PrintLine(ruler());
        printer.PrintLine(columnHeader);
        printItemLines(printer, sale.lines);
        printer.PrintLine(ruler());
        printer.PrintLine(QStringLiteral("合计: ") + moneyText(sale.goodsTotal) + QStringLiteral("元"));
        printTender(printer, QStringLiteral("现金: "), sale.cash);
        printTender(printer, QStringLiteral("支票: "), sale.cheque);
        printTender(printer, QStringLiteral("刷卡: "), sale.card);
        printer.PrintLine(QStringLiteral("找零: ") + moneyText(sale.change) + QStringLiteral("元"));
        // A line end is written in the note as a backslash and an n. The replacement works on a
        // copy, because replace edits in place and the sale is const.
        printNote(printer, QString(sale.note).replace(QStringLiteral("\\n"), QStringLiteral("\r\n")));
        printer.PrintLine(ruler());
        printer.EndLine();
        printer.PrintLine(ruler());
        return printer.EndDocument();
    } catch (...) {
        // Drops the half-built document, then rethrows the same exception so the caller learns
        // what failed.
        printer.discardDocument();
        throw;
    }
}

double PrintReceipt(Store& conn, LinePrinter& printer, const Clock& clock, const QString& folder,
                    const QString& operatorName, double cash, double cheque, double card, double tendered) {
    const SaleRecord sale = receiptSale(conn, clock, folder, operatorName, cash, cheque, card, tendered);
    printReceiptOf(printer, sale);
    return sale.goodsTotal;
}
