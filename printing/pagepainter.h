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

// The font a document is printed in, before its size is chosen.
QFont printerFontFace(const QString& face);
