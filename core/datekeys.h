#pragma once

#include <QDate>
#include <QString>
#include <QTime>

// Keys of the daily sales table: "yyyymmdd", "yyyymm", "yyyy".
QString dayKey(const QDate& date);
QString monthKey(const QDate& date);
QString yearKey(const QDate& date);

// The date and time as receipts and reports print them: "2026年01月05日", "09:05:03".
QString printedDate(const QDate& date);
QString printedTime(const QTime& time);
