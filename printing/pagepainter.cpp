/*
 * Lays out and paints a document as a grid of equal cells, with an optional barcode below.
 * pageGeometry must come first: the font, cell width and row height it measures on the device
 * place the characters here and give documentHeight its sum. paintDocument paints the rows through
 * paintRows, then works out anew from the row count where the last page ended. It and
 * documentHeight both take the bar size from barcodeSize, so the height reserved matches what is
 * painted.
 */
#include "printing/pagepainter.h"

#include "printing/barcode.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

double cellWidth(const QFont& font, QPaintDevice* device) {
    return QFontMetricsF(font, device).horizontalAdvance(QStringLiteral("0"));
}

} // namespace

// A face given by the caller goes first and the two built-in ones stay behind it as fallbacks; the
// style hint steers Qt to a typewriter font when none of them is installed.
QFont printerFontFace(const QString& face) {
    QFont font;
    QStringList faces{QStringLiteral("WenQuanYi Zen Hei Mono"), QStringLiteral("Noto Sans Mono CJK SC")};
    if (!face.isEmpty())
        faces.prepend(face);
    font.setFamilies(faces);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

PageGeometry pageGeometry(const QString& face, double printableWidth, double printableHeight, QPaintDevice* device) {
    PageGeometry page;
    page.font = printerFontFace(face);
    page.font.setPointSizeF(10);
    // Width grows nearly in step with size, so one measurement at 10 pt gives the width per point.
    const double cellAtOnePoint = cellWidth(page.font, device) / 10;
    double size = fittingPointSize(printableWidth, cellAtOnePoint, receiptCells);
    page.font.setPointSizeF(size);
    // Hinting can widen a cell a little at the chosen size: step down until the ruler fits.
    while (size > smallestPointSize && receiptCells * cellWidth(page.font, device) > printableWidth) {
        // Clamping at the smallest size ends the loop even when the ruler is still too wide;
        // cellsPerRow then comes out below receiptCells.
        size = std::max(size - 0.1, smallestPointSize);
        page.font.setPointSizeF(size);
    }
    const QFontMetricsF metrics(page.font, device);
    page.cellWidth = cellWidth(page.font, device);
    page.ascent = metrics.ascent();
    page.rowHeight = metrics.lineSpacing();
    // The small addend keeps a quotient such as 50.9999999 from being floored to 50 when 51 cells
    // fit exactly.
    page.cellsPerRow = std::max(2, int(std::floor(printableWidth / page.cellWidth + 1e-6)));
    page.rowsPerPage = std::max(1, int(std::floor(printableHeight / page.rowHeight)));
    return page;
}

bool paintRows(QPainter& painter, const QList<PrintedRow>& rows, const PageGeometry& page,
               const std::function<bool()>& newPage) {
    painter.setFont(page.font);
    int rowOnPage = 0;
    for (const PrintedRow& row : rows) {
        // Turning the page before a row, not after one, leaves no blank page at the end: 40 rows
        // at 20 a page call newPage once.
        if (rowOnPage == page.rowsPerPage) {
            if (!newPage())
                return false;
            rowOnPage = 0;
        }
        // drawText takes the baseline, so the ascent puts the top of the first row at 0.
        const double baseline = rowOnPage * page.rowHeight + page.ascent;
        for (const PlacedCharacter& placed : row)
            painter.drawText(QPointF(placed.cell * page.cellWidth, baseline), placed.character);
        ++rowOnPage;
    }
    return true;
}

namespace {

constexpr double moduleMm = 0.33;
constexpr double barMm = 10;

double pixelsOfMm(double mm, QPaintDevice* device) {
    // 25.4 mm make an inch: at 203 dpi a module of 0.33 mm is 2.64 pixels, which Pixels::Whole
    // rounds to 3.
    return mm * device->logicalDpiX() / 25.4;
}

} // namespace

BarcodeSize barcodeSize(const QString& text, double printableWidth, QPaintDevice* device, Pixels pixels) {
    // The widest module at which the code and its quiet zones on both sides still fit. With whole
    // pixels this limit is rounded down, so that rounding cannot push the code past the width, but
    // a module stays at least 1 pixel.
    const double fits = printableWidth / (code128(text).modules + 2 * code128QuietZone);
    if (pixels == Pixels::Whole)
        return {std::max(1.0, std::min(std::round(pixelsOfMm(moduleMm, device)), std::floor(fits))),
                std::round(pixelsOfMm(barMm, device))};
    return {std::min(pixelsOfMm(moduleMm, device), fits), pixelsOfMm(barMm, device)};
}

double documentHeight(int rows, const QString& barcode, const PageGeometry& page, double printableWidth,
                      QPaintDevice* device, Pixels pixels) {
    // An empty row, the bars and a row for the text follow the rows: 10 rows of 20 pixels with
    // bars of 80 make 200 + 20 + 80 + 20 = 320.
    double height = rows * page.rowHeight;
    if (!barcode.isEmpty())
        height += page.rowHeight + barcodeSize(barcode, printableWidth, device, pixels).barHeight + page.rowHeight;
    return height;
}

bool paintDocument(QPainter& painter, const QList<PrintedRow>& rows, const QString& barcode, const PageGeometry& page,
                   double printableWidth, Pixels pixels, const std::function<bool()>& newPage) {
    if (!paintRows(painter, rows, page, newPage))
        return false;
    if (barcode.isEmpty())
        return true;
    const BarcodeSize size = barcodeSize(barcode, printableWidth, painter.device(), pixels);
    // Taking 1 off before the remainder and adding it after makes a full page count as full: at 20
    // a page, 40 rows give 20, not 0, and 41 give 1.
    const int rowsOnLastPage = rows.isEmpty() ? 0 : int((rows.size() - 1) % page.rowsPerPage) + 1;
    double top = (rowsOnLastPage + 1) * page.rowHeight;
    const double height = size.barHeight + page.rowHeight;
    // A page without rows is not turned, as a new one would offer no more room.
    if (top + height > page.rowsPerPage * page.rowHeight && rowsOnLastPage > 0) {
        if (!newPage())
            return false;
        top = 0;
    }
    paintBarcode(painter, barcode, {0, printableWidth, top, size.moduleWidth, size.barHeight}, page.font);
    return true;
}
