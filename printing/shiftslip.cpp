/*
 * Prints the slips of a shift: one for a cash movement, one for the handover. Both pass their
 * lines as a lambda to printed, which sets the job name, runs the lambda, ends the document and
 * drops it on failure. The handover's figures are built as plain strings by handoverLines, which
 * needs no printer, so other callers can show the same text.
 */
#include "printing/shiftslip.h"

#include "core/money.h"
#include "core/printedtext.h"
#include "printing/lineprinter.h"
#include "printing/printedheader.h"

namespace {

QString yuan(double amount) {
    return moneyText(amount) + QStringLiteral("元");
}

// A record's document: a failure midway drops what was printed of it.
template <typename Lines> QString printed(LinePrinter& printer, const QString& jobName, Lines lines) {
    try {
        printer.setJobName(jobName);
        // The lambdas capture by reference, which holds because they run here, before the caller's
        // arguments go away.
        lines();
        return printer.EndDocument();
    } catch (...) {
        printer.discardDocument();
        throw;
    }
}

} // namespace

QString PrintCashSlip(LinePrinter& printer, const CashMovement& movement, const QString& jobName,
                      const QString& copyMark) {
    return printed(printer, jobName, [&] {
        printer.PrintLine(copyMark + cashMovementKindText(movement.kind));
        printDateTimeOperator(printer, movement.time, movement.operatorName);
        printer.PrintLine(QStringLiteral("班次: %1  编号: %2").arg(movement.shiftNumber).arg(movement.number));
        // An opening of the drawer moves no money, so its slip has neither amount nor reason.
        if (movement.kind != CashMovementKind::DrawerOpened) {
            printer.PrintLine(QStringLiteral("金额: ") + yuan(movement.amount));
            printer.PrintLine(QStringLiteral("说明: ") + movement.reason);
        }
        printer.PrintLine(ruler());
        // Asked for before printed ends the document, so the request belongs to the same job as
        // the slip.
        printer.openCashDrawer();
    });
}

QStringList handoverLines(const Shift& shift, const ShiftFigures& figures, const QStringList& notes) {
    // An end text is enough to count as closing: a shift whose state is still Open but which has
    // one is shown with its end, count and difference.
    const bool closing = shift.state != ShiftState::Open || !shift.endText.isEmpty();
    QStringList lines{QStringLiteral("开始: ") + shift.startText};
    if (closing)
        lines << QStringLiteral("结束: ") + shift.endText;
    lines << QStringLiteral("销售: %1 笔").arg(figures.sales);
    for (const TenderAmount& tender : figures.tenders)
        lines << tender.name + QStringLiteral(": ") + yuan(tender.amount);
    // The expected cash has two sources: a closing shift shows the figure kept in it, while an
    // open one has it worked out from the current figures and the opening float.
    lines << QStringLiteral("找零: ") + yuan(figures.change)
          << QStringLiteral("退货: %1 笔, 退款 %2").arg(figures.returns).arg(yuan(figures.refunds))
          << QStringLiteral("现金退款: ") + yuan(figures.cashRefunds)
          << QStringLiteral("存入: %1 笔, %2").arg(figures.cashIns).arg(yuan(figures.cashIn))
          << QStringLiteral("取出: %1 笔, %2").arg(figures.cashOuts).arg(yuan(figures.cashOut))
          << QStringLiteral("开钱箱: %1 次").arg(figures.drawerOpenings)
          << QStringLiteral("备用金: ") + yuan(shift.openingFloat)
          << QStringLiteral("应有现金: ") +
                 yuan(closing ? shift.expectedCash : figures.expectedCash(shift.openingFloat));
    // Counted cash and difference are read from the shift, not worked out here.
    if (closing)
        lines << QStringLiteral("实点现金: ") + yuan(shift.countedCash)
              << QStringLiteral("差额: ") + yuan(shift.difference);
    return lines + notes;
}

QString PrintHandoverSlip(LinePrinter& printer, const Shift& shift, const ShiftFigures& figures,
                          const QStringList& notes, const QString& jobName, const QString& copyMark) {
    return printed(printer, jobName, [&] {
        printer.PrintLine(copyMark + QStringLiteral("交班单"));
        printDateTimeOperator(printer, shift.end(), shift.operatorName);
        printer.PrintLine(QStringLiteral("班次: ") + QString::number(shift.number));
        printer.PrintLine(ruler());
        for (const QString& line : handoverLines(shift, figures, notes))
            printer.PrintLine(line);
        printer.PrintLine(ruler());
    });
}
