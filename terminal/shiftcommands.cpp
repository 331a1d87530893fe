// The shift and the drawer's cash, with the shop extensions on: the float asked at the start of a
// shift, 存入 and 取出 with their slips, 开钱箱, and 交班 with the counted cash and the 交班单.
#include "terminal/main.h"

#include "core/datekeys.h"
#include "core/failure.h"
#include "core/money.h"
#include "platform/platform.h"
#include "printing/shiftslip.h"
#include "store/store.h"
#include "terminal/recordedshift.h"
#include "terminal/storewaits.h"

#include <QLabel>
#include <QLineEdit>

namespace {

const auto timeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

QDateTime toTheSecond(const QDateTime& time) {
    return QDateTime(time.date(), QTime(time.time().hour(), time.time().minute(), time.time().second()));
}

QString undecidedHandoverMessage(const Shift& shift) {
    return QStringLiteral("班次 %1 的交班单是否打印出来还没有确定 (打印中), 收银程序下次启动时确定。")
        .arg(shift.number);
}

} // namespace

// The first start of an operator without a shift opens one. A shift whose 交班单 the start-up
// could not decide is neither open nor closed: no new one opens beside it.
void Main::openShiftAtStartUp() {
    if (!conn.currentShift(Manager))
        askOpeningFloat();
}

// Asks until the answer is an amount; a cancelled box opens no shift.
bool Main::askOpeningFloat() {
    for (;;) {
        const QString answer = m_platform.dialogs.askText(
            QStringLiteral("%1 开班, 请输入钱箱里的备用金 (元):").arg(Manager), QStringLiteral("开班"), QString());
        if (answer.trimmed().isEmpty())
            return false;
        if (const std::optional<double> openingFloat = typedAmount(answer)) {
            conn.openShift(Manager, toTheSecond(m_platform.clock.now()), *openingFloat);
            return true;
        }
        m_platform.dialogs.showMessage(QStringLiteral("备用金必须是不小于0的金额 (如 200 或 150.50)!"),
                                       QStringLiteral("提示"), Dialogs::Icon::Critical);
    }
}

// The operator's open shift; without one, the float is asked first. None, after saying why,
// when no shift is open.
std::optional<Shift> Main::openShiftOrSaySo() {
    if (!conn.shiftsOn()) {
        m_platform.dialogs.showMessage(shiftsOffMessage(), QStringLiteral("提示"), Dialogs::Icon::Information);
        return std::nullopt;
    }
    std::optional<Shift> shift = conn.currentShift(Manager);
    if (!shift && askOpeningFloat())
        shift = conn.currentShift(Manager);
    if (shift && shift->state != ShiftState::Open) {
        m_platform.dialogs.showMessage(undecidedHandoverMessage(*shift), QStringLiteral("提示"),
                                       Dialogs::Icon::Information);
        return std::nullopt;
    }
    return shift;
}

// A server that cannot be reached before the slip is printed leaves nothing done, as for a sale.
void Main::moveCash(CashMovementKind kind) {
    try {
        recordCashMovement(kind);
    } catch (const ServerUnreachable& unreachable) {
        reportUnreachable(unreachable);
    }
    Text1->setFocus();
}

void Main::recordCashMovement(CashMovementKind kind) {
    const std::optional<Shift> shift = openShiftOrSaySo();
    if (!shift)
        return;
    const QString what = cashMovementKindText(kind);
    CashMovement movement;
    movement.shiftNumber = shift->number;
    movement.kind = kind;
    if (kind != CashMovementKind::DrawerOpened) {
        const QString answer = m_platform.dialogs.askText(what + QStringLiteral("金额 (元):"), what, QString());
        if (answer.trimmed().isEmpty())
            return;
        const std::optional<double> amount = typedAmount(answer);
        if (!amount || *amount <= 0) {
            m_platform.dialogs.showMessage(what + QStringLiteral("金额必须大于0 (如 100 或 50.50)!"),
                                           QStringLiteral("提示"), Dialogs::Icon::Critical);
            return;
        }
        movement.amount = *amount;
        movement.reason =
            m_platform.dialogs.askText(what + QStringLiteral("说明 (如 存银行、找零备用):"), what, QString()).trimmed();
        // A cancelled box: nothing is recorded.
        if (movement.reason.isEmpty())
            return;
    }
    const QDateTime now = m_platform.clock.now();
    movement.time = toTheSecond(now);
    movement.dayKey = dayKey(now.date());
    movement.operatorName = Manager;
    const StoreWaits::Settling settling(*m_storeWaits);
    if (!moveCashWithSlip(conn, m_platform.printer, movement, *m_storeWaits))
        m_platform.dialogs.showMessage(QStringLiteral("班次 %1 已经交班!").arg(shift->number), QStringLiteral("提示"),
                                       Dialogs::Icon::Information);
}

void Main::handOver() {
    try {
        handOverShift();
    } catch (const ServerUnreachable& unreachable) {
        reportUnreachable(unreachable);
    }
    Text1->setFocus();
}

// What the 交班单 names beside the figures: a sale still pending and the operator's held sales,
// which do not stop the handover.
QStringList Main::handoverNotes() {
    QStringList notes;
    if (const int lines = conn.pendingLineCount(Manager); lines > 0)
        notes << QStringLiteral("未结算的销售: %1 行, 合计 %2元").arg(lines).arg(TotMoney->text());
    if (conn.heldSalesOn()) {
        QStringList held;
        for (const HeldSale& sale : conn.heldSales()) {
            if (sale.operatorName == Manager)
                held << QString::number(sale.number);
        }
        if (!held.isEmpty())
            notes << QStringLiteral("挂单: %1 张 (挂单号 %2)").arg(held.size()).arg(held.join(QStringLiteral(", ")));
    }
    return notes;
}

void Main::handOverShift() {
    if (!conn.shiftsOn()) {
        m_platform.dialogs.showMessage(shiftsOffMessage(), QStringLiteral("提示"), Dialogs::Icon::Information);
        return;
    }
    const std::optional<Shift> current = conn.currentShift(Manager);
    if (!current) {
        m_platform.dialogs.showMessage(QStringLiteral("没有当班的班次, 不能交班!"), QStringLiteral("提示"),
                                       Dialogs::Icon::Information);
        return;
    }
    if (current->state != ShiftState::Open) {
        m_platform.dialogs.showMessage(undecidedHandoverMessage(*current), QStringLiteral("提示"),
                                       Dialogs::Icon::Information);
        return;
    }
    const ShiftFigures figures = shiftFigures(conn.shiftRecords(*current));
    const QStringList notes = handoverNotes();
    const QString head = QStringLiteral("班次 %1, 操作员 %2\n").arg(current->number).arg(Manager);
    const QString answer = m_platform.dialogs.askText(head + handoverLines(*current, figures, notes).join(u'\n') +
                                                          QStringLiteral("\n\n请输入实点现金 (元):"),
                                                      QStringLiteral("交班"), QString());
    if (answer.trimmed().isEmpty())
        return;
    const std::optional<double> counted = typedAmount(answer);
    if (!counted) {
        m_platform.dialogs.showMessage(QStringLiteral("实点现金必须是不小于0的金额 (如 1200 或 980.50)!"),
                                       QStringLiteral("提示"), Dialogs::Icon::Critical);
        return;
    }
    Shift handover = *current;
    const QDateTime now = m_platform.clock.now();
    handover.endText = toTheSecond(now).toString(timeFormat);
    handover.dayKey = dayKey(now.date());
    handover.expectedCash = figures.expectedCash(current->openingFloat);
    handover.countedCash = *counted;
    handover.difference = moneyRounded(*counted - handover.expectedCash);
    if (!m_platform.dialogs.askYesNo(head + handoverLines(handover, figures, notes).join(u'\n') +
                                         QStringLiteral("\n\n确认交班并打印交班单?"),
                                     QStringLiteral("交班")))
        return;
    const StoreWaits::Settling settling(*m_storeWaits);
    if (!handOverWithSlip(conn, m_platform.printer, handover, figures, notes, *m_storeWaits))
        m_platform.dialogs.showMessage(QStringLiteral("班次 %1 已经交班!").arg(current->number), QStringLiteral("提示"),
                                       Dialogs::Icon::Information);
}
