// The shop extensions' discount on the pending sale (优惠), in the 收银 menu.
#include "terminal/payments.h"

#include "core/money.h"
#include "platform/platform.h"
#include "store/store.h"
#include "terminal/main.h"
#include "terminal/pendinglist.h"

#include <QLineEdit>

QString paymentsOffMessage() {
    return QStringLiteral(
        "数据库中不能建立付款表(销售付款、临时优惠、挂单优惠), 本次运行不能用其他付款方式、优惠和抹零。");
}

QString discountPrompt() {
    return QStringLiteral("整单优惠: 折扣(如 9折、95折、10%)或金额(如 5), 0 取消优惠:");
}

QString discountText(const Discount& discount) {
    if (discount.kind == Discount::Kind::PercentOff)
        return QString::number(discount.value) + u'%';
    return moneyText(discount.value);
}

void Main::setDiscount() {
    if (!conn.paymentsOn()) {
        m_platform.dialogs.showMessage(paymentsOffMessage(), QStringLiteral("提示"), Dialogs::Icon::Information);
        return;
    }
    ReList();
    if (m_pendingList->lineRows() == 0) {
        m_platform.dialogs.beep();
        return;
    }
    const QString answer = m_platform.dialogs.askText(discountPrompt(), QStringLiteral("优惠"),
                                                      m_shown.discount ? discountText(*m_shown.discount) : QString());
    // A cancelled box gives the empty text: nothing changes.
    if (answer.trimmed().isEmpty())
        return;
    const DiscountReading reading = readDiscount(answer, m_shown.goodsTotal);
    if (!reading.refusal.isEmpty()) {
        m_platform.dialogs.showMessage(reading.refusal, QStringLiteral("提示"), Dialogs::Icon::Critical);
        return;
    }
    conn.setPendingDiscount(Manager, reading.discount);
    ReList();
    Text1->setFocus();
}

// A sale whose last line has been taken off is no sale: the next customer's gets no discount.
void Main::dropDiscountOfAnEmptySale() {
    if (paymentsOn() && m_pendingList->lineRows() == 0)
        conn.setPendingDiscount(Manager, std::nullopt);
}
