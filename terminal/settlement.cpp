// Settlement: the tender boxes Text2 to Text4, the settle and cancel buttons.
#include "terminal/main.h"

#include "core/money.h"
#include "core/numbers.h"
#include "platform/keypress.h"
#include "platform/platform.h"
#include "store/store.h"
#include "terminal/pendingsale.h"
#include "terminal/recordedsettlement.h"

#include <QLabel>
#include <QLineEdit>

Tender Main::tendered() const {
    Tender tender = Tender::cashChequeCard(leadingNumber(Text2->text()), leadingNumber(Text3->text()),
                                           leadingNumber(Text4->text()));
    for (const QLineEdit* box : m_tenderBoxes)
        tender.amounts.append({box->accessibleName(), leadingNumber(box->text())});
    return tender;
}

bool Main::tenderKey(int code) {
    if (isPriceKey(code))
        return true;
    m_platform.dialogs.beep();
    return false;
}

void Main::Settle() {
    const Tender tender = tendered();
    // The total on the screen may be stale (a price changed in the catalogue since the last
    // scan): reload it first, so the tender is checked against the sale as it stands.
    ReList();
    if (leadingNumber(TotMoney->text()) > tender.total())
        return;
    if (conn.pendingLineCount(Manager) == 0)
        return;
    if (tender.amountOf(QString::fromUtf16(cashTenderName)) > 0)
        m_platform.printer.openCashDrawer();
    const SaleRecord sale =
        receiptSale(conn, m_platform.clock, m_folder, Manager, {tender, m_extensions.roundOff, paymentsOn()});
    settleWithReceipt(conn, m_platform.printer, sale, m_extensions.on ? ReceiptNumber::Printed : ReceiptNumber::Left);
    ReList();
    Text1->setFocus();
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
}
