#include "platform/qtprinter.h"

#include "core/failure.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

QFont printerFont(const QString& face) {
    QFont font;
    // A monospace CJK face keeps the columns: its Chinese glyphs are exactly two cells wide.
    font.setFamilies({face, QStringLiteral("WenQuanYi Zen Hei Mono"), QStringLiteral("Noto Sans Mono CJK SC")});
    font.setPointSizeF(9);
    return font;
}

} // namespace

void QtLinePrinter::deliver(const PrintedDocument& document) {
    if (QPrinterInfo::defaultPrinter().isNull())
        throw Failure(QStringLiteral("打印失败: 没有默认打印机"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Corvane"));
    QPainter painter;
    if (!painter.begin(&printer))
        throw Failure(QStringLiteral("打印失败: 无法连接打印机 ") + printer.printerName());
    painter.setFont(printerFont(document.fontFace));
    const QFontMetricsF metrics(painter.font(), painter.device());
    const double cell = metrics.horizontalAdvance(QStringLiteral("0"));
    const double lineHeight = metrics.lineSpacing();
    const double pageHeight = printer.pageRect(QPrinter::DevicePixel).height();
    double top = 0;
    for (const PrintedLine& line : document.lines) {
        if (top + lineHeight > pageHeight) {
            printer.newPage();
            top = 0;
        }
        for (const PrintedPiece& piece : line)
            painter.drawText(QPointF((piece.column - 1) * cell, top + metrics.ascent()), piece.text);
        top += lineHeight;
    }
    if (!painter.end())
        throw Failure(QStringLiteral("打印失败: 打印机出错 ") + printer.printerName());
}
