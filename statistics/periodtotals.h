#pragma once

#include <QStringList>

class Clock;
class Store;

// The takings of the current year, month and day and of all time, in yuan.
struct PeriodTotals {
    double year = 0;
    double month = 0;
    double day = 0;
    double allTime = 0;
};

// Sums the period totals afresh from 业绩: the year and the month from every row whose
// day key begins with their key, the day from the first row with today's key alone, all
// time from every row. Each key is read from the clock when its step begins. Throws
// Failure when a statement fails or a 销售额 is not a number.
PeriodTotals computePeriodTotals(Store& conn, const Clock& clock);

// "年销售额: 12.50元", "月销售额: …", "日销售额: …", "总销售额: …", in that order.
QStringList periodTotalLines(const PeriodTotals& totals);
