#include "printing/pagepainter.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

double cellWidth(const QFont& font, QPaintDevice* device) {
    return QFontMetricsF(font, device).horizontalAdvance(QStringLiteral("0"));
}

} // namespace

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
    const double cellAtOnePoint = cellWidth(page.font, device) / 10;
    double size = fittingPointSize(printableWidth, cellAtOnePoint, receiptCells);
    page.font.setPointSizeF(size);
    // Hinting can widen a cell a little at the chosen size: step down until the ruler fits.
    while (size > smallestPointSize && receiptCells * cellWidth(page.font, device) > printableWidth) {
        size = std::max(size - 0.1, smallestPointSize);
        page.font.setPointSizeF(size);
    }
    const QFontMetricsF metrics(page.font, device);
    page.cellWidth = cellWidth(page.font, device);
    page.ascent = metrics.ascent();
    page.rowHeight = metrics.lineSpacing();
    page.cellsPerRow = std::max(2, int(std::floor(printableWidth / page.cellWidth + 1e-6)));
    page.rowsPerPage = std::max(1, int(std::floor(printableHeight / page.rowHeight)));
    return page;
}

bool paintRows(QPainter& painter, const QList<PrintedRow>& rows, const PageGeometry& page,
               const std::function<bool()>& newPage) {
    painter.setFont(page.font);
    int rowOnPage = 0;
    for (const PrintedRow& row : rows) {
        if (rowOnPage == page.rowsPerPage) {
            if (!newPage())
                return false;
            rowOnPage = 0;
        }
        const double baseline = rowOnPage * page.rowHeight + page.ascent;
        for (const PlacedCharacter& placed : row)
            painter.drawText(QPointF(placed.cell * page.cellWidth, baseline), placed.character);
        ++rowOnPage;
    }
    return true;
}
