#include "printing/receipt.h"

#include "core/money.h"
#include "core/numbers.h"
#include "core/printedtext.h"
#include "core/salebarcode.h"
#include "core/scalelabel.h"
#include "printing/lineprinter.h"
#include "printing/printedheader.h"

namespace {

constexpr int quantityColumn = 10;
constexpr int priceColumn = 15;
constexpr int subtotalColumn = 24;
constexpr int noteWrap = 15;

void printItemLines(LinePrinter& printer, const QList<SaleLine>& lines) {
    // A weight ("1.235kg") reaches past the price's column, which the line model then starts
    // on the next line, so the price and the amount keep their columns.
    for (const SaleLine& line : lines)
        printItemLine(printer, line.name, quantityText(line.quantity, line.weighing), line.price, line.subtotal());
}

void printTender(LinePrinter& printer, const QString& label, double amount) {
    if (amount > 0)
        printer.PrintLine(label + moneyText(amount) + QStringLiteral("元"));
}

// The discount and the round-off, then what is left to pay; a sale without either has no such
// lines.
void printTakenOff(LinePrinter& printer, const SaleRecord& sale) {
    if (sale.discount > 0)
        printer.PrintLine(QStringLiteral("优惠: ") + moneyText(-sale.discount));
    if (sale.roundOff > 0)
        printer.PrintLine(QStringLiteral("抹零: ") + moneyText(-sale.roundOff) + QStringLiteral("元"));
    if (sale.discount > 0 || sale.roundOff > 0)
        printer.PrintLine(QStringLiteral("应收: ") + moneyText(sale.amountDue()) + QStringLiteral("元"));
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
    printer.EndLine();
}

} // namespace

QString PrintReceipt(LinePrinter& printer, const SaleRecord& sale, const QString& jobName, const QString& copyMark,
                     ReceiptNumber number) {
    const bool numbered = number == ReceiptNumber::Printed && sale.number > 0;
    try {
        printer.setJobName(jobName);
        printer.PrintLine(copyMark + QStringLiteral("欢迎光临") + sale.shopName);
        printDateTimeOperator(printer, sale.time, sale.operatorName);
        if (numbered)
            printer.PrintLine(QStringLiteral("单号: ") + QString::number(sale.number));
        printer.PrintLine(ruler());
        printer.PrintLine(receiptColumnHeader());
        printItemLines(printer, sale.lines);
        printer.PrintLine(ruler());
        printer.PrintLine(QStringLiteral("合计: ") + moneyText(sale.goodsTotal) + QStringLiteral("元"));
        printTakenOff(printer, sale);
        printTender(printer, QStringLiteral("现金: "), sale.cash);
        printTender(printer, QStringLiteral("支票: "), sale.cheque);
        printTender(printer, QStringLiteral("刷卡: "), sale.card);
        for (const TenderAmount& tender : sale.namedTenders)
            printTender(printer, tender.name + QStringLiteral(": "), tender.amount);
        printer.PrintLine(QStringLiteral("找零: ") + moneyText(sale.change) + QStringLiteral("元"));
        printNote(printer, QString(sale.note).replace(QStringLiteral("\\n"), QStringLiteral("\r\n")));
        printer.PrintLine(ruler());
        printer.EndLine();
        printer.PrintLine(ruler());
        if (numbered)
            printer.PrintBarcode(saleBarcodeText(sale.number));
        return printer.EndDocument();
    } catch (...) {
        printer.discardDocument();
        throw;
    }
}

QString receiptColumnHeader() {
    return QStringLiteral("名称       数量  单价        小计");
}

void printItemLine(LinePrinter& printer, const QString& name, const QString& quantity, double price, double amount) {
    printer.PrintOpen(name);
    printer.PrintAtColumn(quantityColumn, quantity, LinePrinter::Ending::Open);
    printer.PrintAtColumn(priceColumn, moneyText(price), LinePrinter::Ending::Open);
    printer.PrintAtColumn(subtotalColumn, moneyText(amount), LinePrinter::Ending::End);
}
