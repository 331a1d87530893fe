#pragma once

#include <QString>

// Generated shop data: the same article index always gives the same goods number, name
// and price, so a child process can scan the articles of a database it did not make.
namespace shopdata {

// A 13-digit goods number as a barcode scanner types it: "69" and ten digits that are a
// permutation of the index, then the EAN-13 check digit.
QString goodsNumberDigits(qint64 index);
double goodsNumber(qint64 index);
// A Chinese article name of a shop's usual length, such as "四川香辣牛肉面 120克".
QString articleName(qint64 index);
double price(qint64 index);

// The two keywords of the search case, as the cashier types them: one in 450 names holds them.
QString searchKeywords();
// Keywords that one name in 49,500 holds.
QString fewHitsKeywords();

// The path of a generated shop database of this many articles in the cache folder, made
// when it is not there yet (in one transaction, through the sqlite3 C API).
QString cachedShopDatabase(const QString& cacheFolder, qint64 articles);

// The article whose pending line the scan case counts up, and the articles of the pending
// lines of a sale of lineCount lines: spread over the whole catalogue.
qint64 pendingArticle(qint64 articles, int lineCount, int line);

} // namespace shopdata
