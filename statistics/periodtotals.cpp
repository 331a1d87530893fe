/*
 * Gets the totals through separate Store calls and turns them into labelled lines of text.
 */
#include "statistics/periodtotals.h"

#include "core/datekeys.h"
#include "core/money.h"
#include "platform/clock.h"
#include "store/store.h"

namespace {

QDate today(const Clock& clock) {
    return clock.now().date();
}

QString totalLine(const QString& label, double amount) {
    return label + moneyText(amount) + QStringLiteral("元");
}

} // namespace

PeriodTotals computePeriodTotals(Store& conn, const Clock& clock) {
    PeriodTotals totals;
    // The '%' makes the key a prefix pattern, so the rows of all days in that year match.
    totals.year = conn.takingsSumLike(yearKey(today(clock)) + QStringLiteral("%"));
    totals.month = conn.takingsSumLike(monthKey(today(clock)) + QStringLiteral("%"));
    // A day without a row yet counts as 0.
    totals.day = conn.firstTakingsOf(dayKey(today(clock))).value_or(0);
    totals.allTime = conn.takingsSumAll();
    return totals;
}

// printSalesReport picks these lines by index, so their order and number must not change without
// it.
QStringList periodTotalLines(const PeriodTotals& totals) {
    return {totalLine(QStringLiteral("年销售额: "), totals.year), totalLine(QStringLiteral("月销售额: "), totals.month),
            totalLine(QStringLiteral("日销售额: "), totals.day),
            totalLine(QStringLiteral("总销售额: "), totals.allTime)};
}
