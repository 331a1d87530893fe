#pragma once

#include <QString>

#include <optional>

// The text of the barcode that ends a sale's receipt: "XS" and the sale number ("XS123").
// A goods number is digits alone, so the two letters tell a scanned receipt from a scanned
// article.
QString saleBarcodeText(int saleNumber);

// The sale number a scanned text names, blanks around it allowed, the letters in either
// case; none for any other text.
std::optional<int> saleNumberFromBarcode(const QString& text);

// The text of the barcode that ends a refund receipt: "TH" and the return number ("TH7"), so
// that a refund receipt scanned where a sale's is asked for is told apart.
QString returnBarcodeText(int returnNumber);

// The return number a scanned text names, as saleNumberFromBarcode reads a sale's.
std::optional<int> returnNumberFromBarcode(const QString& text);
