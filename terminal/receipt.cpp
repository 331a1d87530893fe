#include "terminal/receipt.h"

#include "core/money.h"
#include "core/numbers.h"
#include "platform/clock.h"
#include "platform/lineprinter.h"
#include "platform/printedheader.h"
#include "settings/configkeys.h"
#include "store/store.h"
#include "terminal/pendingsale.h"

namespace {

const auto columnHeader = QStringLiteral("名称       数量  单价        小计");
constexpr int quantityColumn = 10;
constexpr int priceColumn = 15;
constexpr int subtotalColumn = 24;
constexpr int noteWrap = 15;

double printItemLines(Store& conn, LinePrinter& printer, const QString& operatorName) {
    double total = 0;
    for (const PendingLine& line : conn.pendingLines(operatorName)) {
        const PendingRow row = pendingRow(line);
        printer.PrintOpen(row.name);
        printer.PrintAtColumn(quantityColumn, goodsNumberText(row.quantity), LinePrinter::Ending::Open);
        printer.PrintAtColumn(priceColumn, moneyText(row.price), LinePrinter::Ending::Open);
        printer.PrintAtColumn(subtotalColumn, moneyText(row.subtotal()), LinePrinter::Ending::End);
        total += row.subtotal();
    }
    return total;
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
    printer.EndLine();
}

} // namespace

double PrintReceipt(Store& conn, LinePrinter& printer, const Clock& clock, const QString& folder,
                    const QString& operatorName, double cash, double cheque, double card, double tendered) {
    try {
        printer.PrintLine(QStringLiteral("欢迎光临") + readConfig(ConfigKey::ShopName, folder));
        printDateTimeOperator(printer, clock.now(), operatorName);
        printer.PrintLine(ruler());
        printer.PrintLine(columnHeader);
        const double total = printItemLines(conn, printer, operatorName);
        printer.PrintLine(ruler());
        printer.PrintLine(QStringLiteral("合计: ") + moneyText(total) + QStringLiteral("元"));
        printTender(printer, QStringLiteral("现金: "), cash);
        printTender(printer, QStringLiteral("支票: "), cheque);
        printTender(printer, QStringLiteral("刷卡: "), card);
        printer.PrintLine(QStringLiteral("找零: ") + moneyText(tendered - total) + QStringLiteral("元"));
        printNote(printer,
                  readConfig(ConfigKey::FooterNote, folder).replace(QStringLiteral("\\n"), QStringLiteral("\r\n")));
        printer.PrintLine(ruler());
        printer.EndLine();
        printer.PrintLine(ruler());
        printer.EndDocument();
        return total;
    } catch (...) {
        printer.discardDocument();
        throw;
    }
}
