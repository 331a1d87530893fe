/*
 * Sums the totals first, then shows their lines, joined by line breaks, in a single message box.
 */
#include "statistics/salestotals.h"

#include "platform/dialogs.h"
#include "statistics/periodtotals.h"

void showSalesTotals(Store& conn, const Clock& clock, Dialogs& dialogs) {
    const PeriodTotals totals = computePeriodTotals(conn, clock);
    dialogs.showMessage(periodTotalLines(totals).join(QStringLiteral("\r\n")), QStringLiteral("销售额统计"),
                        Dialogs::Icon::Information);
}
