/*
 * Carries cash movements and shift handovers through the journal in a fixed order: take the
 * printer's reference, write the record as being printed, print the slip, then settle. A printing
 * failure drops the record and is thrown on, while a slip that is out goes to settlePrinted, which
 * retries if the server is lost. The job names and questions also serve settleLeftSales, which
 * decides at start-up on records an earlier run left behind.
 */
#include "terminal/recordedshift.h"

#include "core/failure.h"
#include "core/money.h"
#include "printing/lineprinter.h"
#include "printing/shiftslip.h"
#include "store/store.h"
#include "terminal/recordedsettlement.h"

namespace {

const auto timeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

} // namespace

// Start-up builds this name again from the stored movement to look up its print job, so a changed
// format would no longer match jobs sent under the old one.
QString cashSlipJobName(const CashMovement& movement) {
    return QStringLiteral("Corvane 存取款 %1 %2").arg(movement.number).arg(movement.time.toString(timeFormat));
}

QString handoverJobName(const Shift& shift) {
    return QStringLiteral("Corvane 交班单 %1 %2").arg(shift.number).arg(shift.endText);
}

QString shiftsOffMessage() {
    return QStringLiteral("数据库中不能建立班次表(班次、存取款), 本次运行不能开班、存取款和交班。");
}

std::optional<int> moveCashWithSlip(Store& conn, LinePrinter& printer, CashMovement movement, StoreWaits& waits) {
    // Kept before a byte goes out, so that a start-up after a kill knows whom to ask.
    movement.jobReference = printer.referenceBeforeSending();
    const std::optional<int> number = conn.beginCashMovement(movement);
    if (!number)
        return std::nullopt;
    // The slip, its job name and the later drop or settlement all use this number, so it must be
    // set before printing.
    movement.number = *number;
    QString reference;
    try {
        reference = PrintCashSlip(printer, movement, cashSlipJobName(movement));
    } catch (const Failure& failure) {
        // As for a sale: a movement that cannot be dropped now is dropped at the next start-up.
        try {
            conn.dropCashMovement(movement.number, failure.message());
        } catch (const Failure&) {
        }
        // The inner handler has finished by now, so this rethrows the printer's failure and not
        // one from the drop.
        throw;
    }
    // The lambdas hold references to locals of this call, which works because settlePrinted runs
    // them before it returns.
    settlePrinted({QStringLiteral("存取款 ") + QString::number(movement.number), cashMovementKindText(movement.kind),
                   [&](const QString& remark) { conn.settleCashMovement(movement.number, reference, remark); },
                   [&] {
                       const std::optional<CashMovement> recorded = conn.cashMovement(movement.number);
                       // A movement that is not found counts as not settled, so settlePrinted
                       // tries the settlement again.
                       return recorded && recorded->state == SaleState::Settled;
                   }},
                  waits);
    return number;
}

bool handOverWithSlip(Store& conn, LinePrinter& printer, const Shift& handover, const ShiftFigures& figures,
                      const QStringList& notes, StoreWaits& waits) {
    // Copied only to add the job reference; the shift already has its number, unlike a new cash
    // movement.
    Shift shift = handover;
    shift.jobReference = printer.referenceBeforeSending();
    if (!conn.beginHandover(shift))
        return false;
    QString reference;
    try {
        reference = PrintHandoverSlip(printer, shift, figures, notes, handoverJobName(shift));
    } catch (const Failure& failure) {
        try {
            conn.dropHandover(shift.number, failure.message());
        } catch (const Failure&) {
        }
        throw;
    }
    settlePrinted({QStringLiteral("班次 ") + QString::number(shift.number), QStringLiteral("交班"),
                   [&](const QString& remark) { conn.settleHandover(shift.number, reference, remark); },
                   [&] {
                       const std::optional<Shift> recorded = conn.shift(shift.number);
                       // A handover is complete in the state HandedOver, where a cash movement
                       // ends in Settled.
                       return recorded && recorded->state == ShiftState::HandedOver;
                   }},
                  waits);
    return true;
}

// One arg call fills all the places at once, so a percent sign in the printer's name is not taken
// for a placeholder.
QString leftCashMovementQuestion(const CashMovement& movement, const QString& printer) {
    return QStringLiteral("上次程序中断时, 这张%1单正在打印:\n编号: %2\n时间: %3\n金额: %4元\n打印机: %5\n\n"
                          "小票打印出来了吗?")
        .arg(cashMovementKindText(movement.kind), QString::number(movement.number),
             movement.time.toString(QStringLiteral("yyyy年MM月dd日 hh:mm:ss")), moneyText(movement.amount), printer);
}

QString leftHandoverQuestion(const Shift& shift, const QString& printer) {
    return QStringLiteral("上次程序中断时, 这张交班单正在打印:\n班次: %1\n交班时间: %2\n实点现金: %3元\n打印机: %4\n\n"
                          "交班单打印出来了吗?")
        .arg(QString::number(shift.number), shift.end().toString(QStringLiteral("yyyy年MM月dd日 hh:mm:ss")),
             moneyText(shift.countedCash), printer);
}
