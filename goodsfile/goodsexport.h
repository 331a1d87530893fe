#pragma once

#include "goodsfile/textencoding.h"

#include <QString>

#include <functional>

class Store;

struct ExportReport {
    qint64 articles = 0;
    // Articles whose number the import does not take back: negative, or 10^15 and more
    // (written with an exponent, as the till shows it).
    qint64 notReimportable = 0;
};

// Called now and then while the catalogue is written: the articles written of all.
using ExportProgress = std::function<void(qint64 written, qint64 total)>;

// Writes the whole catalogue to path as CSV with the header 商品编号,商品名,单价: the goods
// number as the till shows it, the name, the price as "0.00"; in UTF-8 with a byte-order mark
// (what spreadsheet programs open without asking) or in GB18030. The file appears whole or
// not at all. Throws Failure for another encoding, a file that cannot be written and a
// database error.
ExportReport exportGoods(Store& store, const QString& path, TextEncoding encoding, const ExportProgress& progress = {});
