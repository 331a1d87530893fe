#pragma once

#include <QString>

// A shop database holding a journal of many days of settled sales (300 a day, three lines
// each, with their 业绩 rows, each sale chained as the till chains it) from 1 January 2026 on, made through the sqlite3
// C API in one transaction and kept in the cache folder.
namespace journalyear {

constexpr int salesPerDay = 300;
constexpr int linesPerSale = 3;

QString cachedJournalDatabase(const QString& cacheFolder, int days);
// The day key of a day in the middle of the journal.
QString middleDay(int days);

} // namespace journalyear
