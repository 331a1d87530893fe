#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Where the goods number, name and price stand in a catalogue file's records, and what the
// file calls them.
struct GoodsColumns {
    int number = 0;
    int name = 1;
    int price = 2;
    // The first record is a header naming the columns.
    bool header = false;
    // The captions of all columns as the report names them: the header's texts, or, without
    // a header, 商品编号, 商品名, 单价 and 第 N 列 for the rest.
    QStringList captions;
    // The captions of the columns the import does not read.
    QStringList ignored;

    QString caption(int column) const;
};

// The columns from the first record: a header when one of its fields is a known spelling
// of the three (商品编号/条码/barcode, 商品名/名称/name, 单价/售价/price, …), and then it must
// name all three; otherwise the first three columns, and the first record is data.
// Throws Failure for a header that lacks a column or names one twice.
GoodsColumns goodsColumns(const QStringList& firstRecord);
