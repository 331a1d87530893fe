/*
 * Draws a finished document on the default printer or into a PDF file. deliver picks the target,
 * sets the printer up, measures the font on it, has layOutRows break the lines into rows, then
 * paints them page by page. The page size comes from the printer, so setUpPrinter has to run
 * before pageGeometry.
 */
#include "platform/qtprinter.h"

#include "core/failure.h"
#include "platform/printlayout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

namespace {

struct PageGeometry {
    QFont font;
    double cellWidth = 0;
    double ascent = 0;
    double rowHeight = 0;
    int cellsPerRow = receiptCells;
    int rowsPerPage = 1;
};

double cellWidth(const QFont& font, QPaintDevice* device) {
    return QFontMetricsF(font, device).horizontalAdvance(QStringLiteral("0"));
}

PageGeometry pageGeometry(const QString& face, QPrinter& printer) {
    const QRectF printable = printer.pageRect(QPrinter::DevicePixel);
    PageGeometry page;
    page.font = printerFontFace(face);
    page.font.setPointSizeF(10);
    // Width grows about linearly with size, so a tenth of the 10-point width is the cell width per
    // point.
    const double cellAtOnePoint = cellWidth(page.font, &printer) / 10;
    double size = fittingPointSize(printable.width(), cellAtOnePoint, receiptCells);
    page.font.setPointSizeF(size);
    // Hinting can widen a cell a little at the chosen size: step down until the ruler fits.
    while (size > smallestPointSize && receiptCells * cellWidth(page.font, &printer) > printable.width()) {
        // The last step is clamped to smallestPointSize, which ends the loop even if the row is
        // still too wide.
        size = std::max(size - 0.1, smallestPointSize);
        page.font.setPointSizeF(size);
    }
    const QFontMetricsF metrics(page.font, &printer);
    page.cellWidth = cellWidth(page.font, &printer);
    page.ascent = metrics.ascent();
    page.rowHeight = metrics.lineSpacing();
    // The small addition keeps a quotient such as 50.9999999 from being floored to 50. At least
    // two cells are kept so that a wide character fits a row.
    page.cellsPerRow = std::max(2, int(std::floor(printable.width() / page.cellWidth + 1e-6)));
    // With 0 rows the page test in deliver would match before the first row and never again.
    page.rowsPerPage = std::max(1, int(std::floor(printable.height() / page.rowHeight)));
    return page;
}

QString printerFailure(const QString& what, const QString& printerName) {
    return QStringLiteral("打印失败: ") + what +
           (printerName.isEmpty() ? QString() : QStringLiteral(" ") + printerName);
}

} // namespace

QFont printerFontFace(const QString& face) {
    QFont font;
    QStringList faces{QStringLiteral("WenQuanYi Zen Hei Mono"), QStringLiteral("Noto Sans Mono CJK SC")};
    // The requested face goes first; Qt tries the others in order when it is not installed.
    if (!face.isEmpty())
        faces.prepend(face);
    font.setFamilies(faces);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

QtLinePrinter::QtLinePrinter(QString pdfPath, QPageLayout pageLayout)
    : m_pdfPath(std::move(pdfPath)), m_pageLayout(std::move(pageLayout)) {}

void QtLinePrinter::setUpPrinter(QPrinter& printer, const QString& jobName) const {
    printer.setDocName(jobName.isEmpty() ? QStringLiteral("Corvane") : jobName);
    if (m_pdfPath.isEmpty())
        return;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_pdfPath);
    printer.setPageLayout(m_pageLayout);
}

QString QtLinePrinter::deliver(const PrintedDocument& document) {
    QPrinterInfo target;
    if (m_pdfPath.isEmpty()) {
        target = QPrinterInfo::defaultPrinter();
        if (target.isNull())
            throw Failure(printerFailure(QStringLiteral("没有默认打印机"), QString()));
        if (target.state() == QPrinter::Error)
            throw Failure(printerFailure(QStringLiteral("打印机出错"), target.printerName()));
    }
    QPrinter printer(target, QPrinter::HighResolution);
    setUpPrinter(printer, document.jobName);
    const PageGeometry page = pageGeometry(document.fontFace, printer);
    const QList<PrintedRow> rows = layOutRows(document.lines, page.cellsPerRow);

    QPainter painter;
    if (!painter.begin(&printer))
        throw Failure(printerFailure(QStringLiteral("无法连接打印机"), printer.printerName() + m_pdfPath));
    painter.setFont(page.font);
    int rowOnPage = 0;
    for (const PrintedRow& row : rows) {
        // With 60 rows per page, the 61st row finds rowOnPage at 60 and opens a new page; testing
        // before drawing leaves no blank page after a full last one.
        if (rowOnPage == page.rowsPerPage) {
            if (!printer.newPage()) {
                printer.abort();
                throw Failure(printerFailure(QStringLiteral("打印机出错"), printer.printerName()));
            }
            rowOnPage = 0;
        }
        // drawText takes the baseline, so the ascent is added to keep row 0 below the top edge.
        const double baseline = rowOnPage * page.rowHeight + page.ascent;
        for (const PlacedCharacter& placed : row)
            painter.drawText(QPointF(placed.cell * page.cellWidth, baseline), placed.character);
        ++rowOnPage;
    }
    if (!painter.end())
        throw Failure(printerFailure(QStringLiteral("打印机出错"), printer.printerName()));
    return m_pdfPath.isEmpty() ? QString() : sentReference;
}
