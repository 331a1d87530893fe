/*
 * Formats dates and times with fixed, zero-padded patterns, so that a day's month and year keys
 * are the leading parts of its day key; an invalid date or time gives an empty text.
 */
#include "core/datekeys.h"

QString dayKey(const QDate& date) {
    return date.toString(QStringLiteral("yyyyMMdd"));
}

QString monthKey(const QDate& date) {
    return date.toString(QStringLiteral("yyyyMM"));
}

QString yearKey(const QDate& date) {
    return date.toString(QStringLiteral("yyyy"));
}

QString printedDate(const QDate& date) {
    return date.toString(QStringLiteral("yyyy年MM月dd日"));
}

QString printedTime(const QTime& time) {
    return time.toString(QStringLiteral("HH:mm:ss"));
}
