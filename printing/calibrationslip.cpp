/*
 * Prints a test slip through the line model and returns the job reference EndDocument gives. A
 * ruler, column digits and a sample row come first, then the settings as text. Nothing is sent
 * before EndDocument, and an exception drops the collected lines before it reaches the caller.
 */
#include "printing/calibrationslip.h"

#include "printing/lineprinter.h"
#include "printing/printedheader.h"
#include "printing/printlayout.h"

namespace {

QString onOff(bool on) {
    return on ? QStringLiteral("开") : QStringLiteral("关");
}

// 1234567890123…: the last digit of each column's number, to read a cut-off column by.
QString columnNumbers() {
    QString digits;
    for (int column = 1; column <= receiptCells; ++column)
        digits += QChar(u'0' + column % 10);
    return digits;
}

QString encodingText(const PrinterSettings& settings) {
    // A system target is reported as PDF whatever settings.encoding holds.
    if (settings.target.kind == PrinterTarget::Kind::System)
        return QStringLiteral("PDF (系统打印机)");
    return encodingName(settings.encoding);
}

} // namespace

QString printerDescription(const PrinterSettings& settings) {
    return settings.target.kind == PrinterTarget::Kind::System ? QStringLiteral("系统默认打印机")
                                                               : settings.target.text;
}

QString printCalibrationSlip(LinePrinter& printer, const PrinterSettings& settings) {
    try {
        printer.setJobName(QStringLiteral("Corvane 打印机测试"));
        printer.PrintLine(QStringLiteral("打印机测试页"));
        printer.PrintLine(ruler());
        printer.PrintLine(columnNumbers());
        // The receipt's column stops: quantity at 10, unit price at 15, subtotal at 24.
        printer.PrintOpen(QStringLiteral("中文汉字"));
        // Each stop must lie past the text before it, or PrintAtColumn moves to the next line. The
        // four Chinese characters fill 8 cells, so column 10 still fits on this one.
        printer.PrintAtColumn(10, QStringLiteral("12"), LinePrinter::Ending::Open);
        printer.PrintAtColumn(15, QStringLiteral("3.50"), LinePrinter::Ending::Open);
        printer.PrintAtColumn(24, QStringLiteral("42.00"), LinePrinter::Ending::End);
        printer.PrintLine(ruler());
        printer.PrintLine(QStringLiteral("打印机: ") + printerDescription(settings));
        printer.PrintLine(QStringLiteral("编码: ") + encodingText(settings));
        printer.PrintLine(QStringLiteral("纸宽: ") + QString::number(settings.paperWidth) + QStringLiteral("毫米"));
        printer.PrintLine(QStringLiteral("切纸: ") + onOff(settings.cut));
        printer.PrintLine(QStringLiteral("钱箱: ") + onOff(settings.cashDrawer));
        printer.PrintLine(ruler());
        // Must come before EndDocument, which takes the request with the document and clears it.
        if (settings.cashDrawer)
            printer.openCashDrawer();
        return printer.EndDocument();
    } catch (...) {
        // Lines left in the printer would otherwise come out at the top of the next document.
        printer.discardDocument();
        throw;
    }
}
