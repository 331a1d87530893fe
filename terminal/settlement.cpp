// Settlement: the tender boxes Text2 to Text4 (and the named tenders' boxes of the
// extensions), the settle and cancel buttons.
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

QString cashName() {
    return QString::fromUtf16(cashTenderName);
}

} // namespace

Tender Main::tendered() const {
    Tender tender = Tender::cashChequeCard(leadingNumber(Text2->text()), leadingNumber(Text3->text()),
                                           leadingNumber(Text4->text()));
    for (const QLineEdit* box : m_tenderBoxes)
        tender.amounts.append({box->accessibleName(), leadingNumber(box->text())});
    return tender;
}

// A barcode scanned into a tender box, or a tender other than cash above what is due (the
// change is paid in cash, out of the drawer), is refused with a message naming the box, and
// its text selected for the cashier to type again; nothing is recorded. With the extensions'
// named tenders the tenders other than cash together pay at most the amount due: each may
// pay what those before it leave.
bool Main::tenderRefused(const Tender& tender, double due, bool takenOff) {
    struct Box {
        QLineEdit* box;
        bool nonCash;
    };
    QList<Box> boxes{{Text2, false}, {Text3, true}, {Text4, true}};
    for (QLineEdit* box : m_tenderBoxes)
        boxes.append({box, true});
    double left = due;
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        const auto& [box, nonCash] = boxes.at(i);
        const QString name = tender.amounts.at(i).name;
        const double amount = tender.amounts.at(i).amount;
        QString refusal;
        if (amount >= tenderLimit) {
            refusal = name + QStringLiteral("金额太大: ") + moneyText(amount) + QStringLiteral("元");
        } else if (nonCash && amount > roundedToCent(left)) {
            const QString what = left != due ? QStringLiteral("应收余额")
                                 : takenOff  ? QStringLiteral("应收")
                                             : QStringLiteral("合计");
            refusal = name + QStringLiteral("金额 ") + moneyText(amount) + QStringLiteral("元 超过") + what + u' ' +
                      moneyText(left) + QStringLiteral("元: 找零只付现金");
        }
        if (!refusal.isEmpty()) {
            m_platform.dialogs.showMessage(refusal, QStringLiteral("提示"), Dialogs::Icon::Critical);
            box->setFocus();
            box->selectAll();
            return true;
        }
        if (nonCash && amount > 0 && !m_tenderBoxes.isEmpty())
            left -= amount;
    }
    return false;
}

// The next scan replaces what the goods-number box holds, as after a scan.
void Main::readyForTheNextScan() {
    Text1->setFocus();
    Text1->selectAll();
}

void Main::clearTenderBoxes() {
    Text2->clear();
    Text3->clear();
    Text4->clear();
    for (QLineEdit* box : m_tenderBoxes)
        box->clear();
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
    const Tender tender = tendered();
    // The total on the screen may be stale (a price changed in the catalogue since the last
    // scan): reload it first, so the tender is checked against the sale as it stands.
    ReList();
    const double displayedTotal = leadingNumber(TotMoney->text());
    // The total shows what is due in cash; 抹零 is the cash's, so a sale paid without cash is
    // due its exact amount.
    const AmountDue amount =
        paymentsOn() ? amountDue(m_shown.goodsTotal, m_shown.discount, roundOffPaid(m_extensions.roundOff, tender))
                     : AmountDue{displayedTotal};
    const double due = leadingNumber(moneyText(amount.due()));
    if (due > tender.total()) {
        if (tender.total() >= displayedTotal && displayedTotal > 0)
            m_platform.dialogs.showMessage(QStringLiteral("不收现金时不抹零, 应收 ") + moneyText(due) +
                                               QStringLiteral("元"),
                                           QStringLiteral("提示"), Dialogs::Icon::Information);
        return;
    }
    if (conn.pendingLineCount(Manager) == 0)
        return;
    if (tenderRefused(tender, due, amount.discount > 0 || amount.roundOff > 0))
        return;
    if (tender.amountOf(cashName()) > 0)
        m_platform.printer.openCashDrawer();
    const SaleRecord sale =
        receiptSale(conn, m_platform.clock, m_folder, Manager, {tender, m_extensions.roundOff, paymentsOn()});
    settleWithReceipt(conn, m_platform.printer, sale, *m_storeWaits,
                      m_extensions.on ? ReceiptNumber::Printed : ReceiptNumber::Left);
    ReList();
    readyForTheNextScan();
    clearTenderBoxes();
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
