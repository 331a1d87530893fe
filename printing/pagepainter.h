#pragma once

#include "printing/printlayout.h"

#include <QFont>

#include <functional>

class QPaintDevice;
class QPainter;

// Where the rows of a document stand on a printable area: the font at the size at which the
// 51-cell ruler fits the width (between 6 and 12 pt), the width of one cell, and how many
// cells and rows the area holds. Used alike for PDF pages and for a receipt printer's
// bitmap, so that both show the same columns.
struct PageGeometry {
    QFont font;
    double cellWidth = 0;
    double ascent = 0;
    double rowHeight = 0;
    int cellsPerRow = receiptCells;
    int rowsPerPage = 1;
};

// The geometry for a printable area of the given size in the device's pixels.
PageGeometry pageGeometry(const QString& face, double printableWidth, double printableHeight, QPaintDevice* device);

// Paints the rows, each character at its own cell, asking for a new page when a page is
// full. False when newPage() fails.
bool paintRows(QPainter& painter, const QList<PrintedRow>& rows, const PageGeometry& page,
               const std::function<bool()>& newPage);

// A document's barcode on a printable area of the given width: the size of its modules and
// bars in device pixels, chosen for a scanner (modules of a third of a millimetre, bars a
// centimetre high), smaller where the width takes no more; whole pixels on a printer's
// bitmap, where a fraction of a dot would blur the bars.
enum class Pixels { Any, Whole };
struct BarcodeSize {
    double moduleWidth = 0;
    double barHeight = 0;
};
BarcodeSize barcodeSize(const QString& text, double printableWidth, QPaintDevice* device, Pixels pixels);

// Paints the rows as paintRows does and then the barcode, if the document has one, a row
// below the last: centred, with its text under it, on a new page when the rest of this one
// cannot take it. False when newPage() fails.
bool paintDocument(QPainter& painter, const QList<PrintedRow>& rows, const QString& barcode, const PageGeometry& page,
                   double printableWidth, Pixels pixels, const std::function<bool()>& newPage);

// The height paintDocument gives the rows and the barcode on one endless page.
double documentHeight(int rows, const QString& barcode, const PageGeometry& page, double printableWidth,
                      QPaintDevice* device, Pixels pixels);

// The font a document is printed in, before its size is chosen.
QFont printerFontFace(const QString& face);
