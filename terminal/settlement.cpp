// Settlement: the tender boxes Text2 to Text4, the settle and cancel buttons.
#include "terminal/main.h"

#include "core/failure.h"
#include "core/money.h"
#include "core/numbers.h"
#include "platform/keypress.h"
#include "platform/platform.h"
#include "printing/lineprinter.h"
#include "store/store.h"
#include "terminal/pendingsale.h"
#include "terminal/recordedsettlement.h"
#include "terminal/storewaits.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// A tender that big is a barcode scanned into the wrong box, not money.
constexpr double tenderLimit = 10'000'000;

} // namespace

// A barcode scanned into a tender box, or a cheque or card above the goods total (the change
// is paid in cash, out of the drawer), is refused with a message naming the box, and its text
// selected for the cashier to type again; nothing is recorded.
bool Main::tenderRefused(const Tender& tender, double goodsTotal) {
    const struct {
        QLineEdit* box;
        QString name;
        double amount;
        bool nonCash;
    } boxes[] = {{Text2, QStringLiteral("现金"), tender.cash, false},
                 {Text3, QStringLiteral("支票"), tender.cheque, true},
                 {Text4, QStringLiteral("刷卡"), tender.card, true}};
    for (const auto& [box, name, amount, nonCash] : boxes) {
        QString refusal;
        if (amount >= tenderLimit)
            refusal = name + QStringLiteral("金额太大: ") + moneyText(amount) + QStringLiteral("元");
        else if (nonCash && amount > goodsTotal)
            refusal = name + QStringLiteral("金额 ") + moneyText(amount) + QStringLiteral("元 超过合计 ") +
                      moneyText(goodsTotal) + QStringLiteral("元: 找零只付现金");
        if (refusal.isEmpty())
            continue;
        m_platform.dialogs.showMessage(refusal, QStringLiteral("提示"), Dialogs::Icon::Critical);
        box->setFocus();
        box->selectAll();
        return true;
    }
    return false;
}

// The next scan replaces what the goods-number box holds, as after a scan.
void Main::readyForTheNextScan() {
    Text1->setFocus();
    Text1->selectAll();
}

bool Main::tenderKey(int code) {
    if (isPriceKey(code))
        return true;
    m_platform.dialogs.beep();
    return false;
}

// The settlement's waits on the database keep the window painted (storewaits.h). A server that
// cannot be reached before the receipt is printed leaves the sale as it is, to be settled again;
// once the receipt is out the settlement keeps trying, and ends the program when it cannot.
void Main::Settle() {
    const StoreWaits::Settling settling(*m_storeWaits);
    try {
        settlePendingSale();
    } catch (const ServerUnreachable& unreachable) {
        reportUnreachable(unreachable);
    }
}

void Main::settlePendingSale() {
    const Tender tender{leadingNumber(Text2->text()), leadingNumber(Text3->text()), leadingNumber(Text4->text())};
    // The total on the screen may be stale (a price changed in the catalogue since the last
    // scan): reload it first, so the tender is checked against the sale as it stands.
    ReList();
    const double displayedTotal = leadingNumber(TotMoney->text());
    if (displayedTotal > tender.total())
        return;
    if (conn.pendingLineCount(Manager) == 0)
        return;
    if (tenderRefused(tender, displayedTotal))
        return;
    if (tender.cash > 0)
        m_platform.printer.openCashDrawer();
    const SaleRecord sale = receiptSale(conn, m_platform.clock, m_folder, Manager, tender);
    settleWithReceipt(conn, m_platform.printer, sale, *m_storeWaits,
                      m_extensions.on ? ReceiptNumber::Printed : ReceiptNumber::Left);
    ReList();
    readyForTheNextScan();
    Text2->clear();
    Text3->clear();
    Text4->clear();
    const double change = sale.change;
    // A change that rounds to 0.00 is none: floating sums such as 1.15 * 3 leave a trace.
    if (change > 0 && moneyText(change) != QStringLiteral("0.00"))
        m_platform.dialogs.showMessage(QStringLiteral("请找零") + moneyText(change) + QStringLiteral("元!"),
                                       QStringLiteral("提示"), Dialogs::Icon::Information);
    emit settled();
}

void Main::Cancel() {
    if (!m_platform.dialogs.askYesNo(QStringLiteral("确定要取消吗?"), QStringLiteral("询问")))
        return;
    conn.deletePendingLines(Manager);
    ReList();
    // Left on the 取消 button, the focus would take the next scan's Enter.
    readyForTheNextScan();
}
