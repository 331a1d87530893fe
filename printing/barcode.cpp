/*
 * Encodes text as CODE128 through libzint and paints it with its caption. code128 reduces the
 * library's vector drawing to bar positions in modules, and paintBarcode scales those by
 * moduleWidth to device pixels; barcodeHeight gives the vertical space the two parts take.
 */
#include "printing/barcode.h"

#include "core/failure.h"

#include <QFontMetricsF>
#include <QPainter>

#include <zint.h>

#include <memory>

Code128 code128(const QString& text) {
    const std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(), &ZBarcode_Delete);
    if (!symbol)
        throw Failure(QStringLiteral("无法生成条码: ") + text);
    symbol->symbology = BARCODE_CODE128;
    // The readable text is drawn by paintBarcode in the caller's font, so libzint leaves it out.
    symbol->show_hrt = 0;
    symbol->whitespace_width = 0;
    const QByteArray data = text.toLatin1();
    // Results below ZINT_ERROR are warnings, and the symbol is still used.
    if (ZBarcode_Encode_and_Buffer_Vector(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                                          int(data.size()), 0) >= ZINT_ERROR ||
        !symbol->vector || symbol->width <= 0)
        throw Failure(QStringLiteral("无法生成条码: ") + text + QStringLiteral("\n") +
                      QString::fromLatin1(symbol->errtxt));
    Code128 code;
    code.modules = symbol->width;
    // The vector's units: its width spans the symbol's modules.
    const double unitsPerModule = symbol->vector->width / symbol->width;
    // With a vector 246 units wide for 123 modules, a bar at 20 and 4 wide becomes module 10,
    // width 2.
    for (const zint_vector_rect* bar = symbol->vector->rectangles; bar; bar = bar->next)
        code.bars.append({bar->x / unitsPerModule, bar->width / unitsPerModule});
    return code;
}

double barcodeHeight(const BarcodePlacement& placement, const QFont& font, QPainter& painter) {
    return placement.barHeight + QFontMetricsF(font, painter.device()).lineSpacing();
}

void paintBarcode(QPainter& painter, const QString& text, const BarcodePlacement& placement, const QFont& font) {
    const Code128 code = code128(text);
    // 123 modules at 2 pixels take 246, so a width of 400 leaves 77 on each side.
    const double left = placement.left + (placement.width - code.modules * placement.moduleWidth) / 2;
    for (const auto& [x, width] : code.bars)
        painter.fillRect(
            QRectF(left + x * placement.moduleWidth, placement.top, width * placement.moduleWidth, placement.barHeight),
            Qt::black);
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    const double textLeft = placement.left + (placement.width - metrics.horizontalAdvance(text)) / 2;
    painter.drawText(QPointF(textLeft, placement.top + placement.barHeight + metrics.ascent()), text);
}
