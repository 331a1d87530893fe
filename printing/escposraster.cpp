/*
 * Draws a document into one image and turns that image into raster commands. rasterPage measures
 * first and paints second, since the image needs its height when it is created. rasterBands then
 * cuts the page into bands and packs each row to one bit a dot.
 */
#include "printing/escposraster.h"

#include "printing/pagepainter.h"

#include <QPainter>

#include <cmath>
#include <limits>

namespace {

// 203.2 dots to the inch, the resolution of 58 and 80 mm thermal printers.
constexpr int dotsPerMetre = 8000;
// Rows sent in one GS v 0 command: small enough for the input buffers of cheap printers.
constexpr int bandRows = 128;

QImage blankImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    return image;
}

QByteArray packedRow(const QImage& page, int y) {
    QByteArray row((page.width() + 7) / 8, '\0');
    // Reads 32-bit pixels, so the page must be in a format such as blankImage's RGB32.
    const auto* pixels = reinterpret_cast<const QRgb*>(page.constScanLine(y));
    for (int x = 0; x < page.width(); ++x) {
        // The leftmost dot is the highest bit: x = 10 sets 0x20 in byte 1.
        if (qGray(pixels[x]) < 128)
            row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
    }
    return row;
}

} // namespace

QImage rasterPage(const PrintedDocument& document, int dots) {
    QImage probe = blankImage(dots, 1);
    const PageGeometry page = pageGeometry(document.fontFace, dots, std::numeric_limits<int>::max(), &probe);
    const QList<PrintedRow> rows = layOutRows(document.lines, page.cellsPerRow);
    const double height = documentHeight(int(rows.size()), document.barcode, page, dots, &probe, Pixels::Whole);
    // At least one row, because a QImage of height 0 is null and cannot be painted on.
    QImage image = blankImage(dots, std::max(1, int(std::ceil(height))));
    QPainter painter(&image);
    painter.setPen(Qt::black);
    paintDocument(painter, rows, document.barcode, page, dots, Pixels::Whole, [] { return true; });
    return image;
}

QByteArray rasterBands(const QImage& page) {
    QByteArray out;
    const int bytesPerRow = (page.width() + 7) / 8;
    for (int top = 0; top < page.height(); top += bandRows) {
        // The last band may be shorter: 300 rows go as 128, 128 and 44.
        const int rows = std::min(bandRows, page.height() - top);
        // The length is given because the command ends in a zero byte.
        out += QByteArray("\x1d\x76\x30\x00", 4);
        out += char(bytesPerRow & 0xFF);
        out += char(bytesPerRow >> 8);
        out += char(rows & 0xFF);
        out += char(rows >> 8);
        for (int y = top; y < top + rows; ++y)
            out += packedRow(page, y);
    }
    return out;
}
