// 退货 of the 收银 menu: goods taken back against the receipt they were sold on.
#include "terminal/main.h"

#include "core/datekeys.h"
#include "core/money.h"
#include "platform/platform.h"
#include "store/store.h"
#include "terminal/recordedreturn.h"
#include "terminal/returnwindow.h"
#include "terminal/storewaits.h"

#include <QLineEdit>

namespace {

// "退款12.50元: 现金2.50元, 刷卡10.00元", the parts above zero.
QString refundMessage(const ReturnRecord& record) {
    QStringList parts;
    for (const TenderAmount& refund : record.refunds())
        parts << refund.name + moneyText(refund.amount) + QStringLiteral("元");
    return QStringLiteral("退款") + moneyText(record.total) + QStringLiteral("元: ") + parts.join(QStringLiteral(", "));
}

} // namespace

// A server that cannot be reached before the refund receipt is printed leaves nothing done, as
// for a sale; once the receipt is out the refund is settled as a printed sale is.
void Main::returnGoods() {
    try {
        takeGoodsBack();
    } catch (const ServerUnreachable& unreachable) {
        reportUnreachable(unreachable);
    }
    Text1->setFocus();
}

void Main::takeGoodsBack() {
    if (!conn.returnsOn()) {
        m_platform.dialogs.showMessage(returnsOffMessage(), QStringLiteral("提示"), Dialogs::Icon::Information);
        return;
    }
    std::optional<int> saleNumber;
    for (;;) {
        ReturnWindow window(this, conn, m_platform, m_extensions.returnDays);
        std::optional<ReturnChoice> choice = window.choose(saleNumber);
        if (!choice)
            break;
        ReturnRecord record = std::move(choice->record);
        const QDateTime now = m_platform.clock.now();
        record.time = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
        record.dayKey = dayKey(now.date());
        record.operatorName = Manager;
        // The refund's waits on the database keep the window painted, as a settlement's.
        const StoreWaits::Settling settling(*m_storeWaits);
        if (refundWithReceipt(conn, m_platform.printer, record, choice->seen, *m_storeWaits)) {
            m_platform.dialogs.showMessage(refundMessage(record), QStringLiteral("提示"), Dialogs::Icon::Information);
            break;
        }
        // Another till returned from the sale meanwhile: the window shows it as it is now.
        m_platform.dialogs.showMessage(QStringLiteral("这张销售单刚刚在别处退过货, 请重新确认退货数量!"),
                                       QStringLiteral("提示"), Dialogs::Icon::Information);
        saleNumber = record.saleNumber;
    }
}
