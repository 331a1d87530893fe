#include "printing/escpos.h"

#include "printing/escposraster.h"
#include "printing/printlayout.h"

#include <QStringEncoder>

namespace {

constexpr char ESC = 0x1B;
constexpr char FS = 0x1C;
constexpr char GS = 0x1D;
constexpr char DLE = 0x10;
constexpr char EOT = 0x04;
constexpr int defaultFontDots = 12;
constexpr int smallFontDots = 9;

QByteArray command(std::initializer_list<int> bytes) {
    QByteArray out;
    for (int byte : bytes)
        out.append(char(byte));
    return out;
}

// Text in the printer's encoding, appended to the job; one encoder serves a whole document.
class TextEncoder {
public:
    explicit TextEncoder(PrinterEncoding encoding) : m_utf8(encoding == PrinterEncoding::Utf8) {}
    // ASCII is itself in both encodings: most text (numbers, prices, rulers) needs no encoder.
    void append(QByteArray& out, QStringView text) {
        if (isAscii(text)) {
            const qsizetype at = out.size();
            out.resize(at + text.size());
            char* bytes = out.data() + at;
            for (QChar c : text)
                *bytes++ = char(c.unicode());
        } else if (m_utf8) {
            out += text.toUtf8();
        } else {
            const qsizetype at = out.size();
            out.resize(at + m_gb18030.requiredSpace(text.size()));
            char* end = m_gb18030.appendToBuffer(out.data() + at, text);
            out.truncate(end - out.constData());
        }
    }

private:
    static bool isAscii(QStringView text) {
        for (QChar c : text) {
            if (c.unicode() >= 0x80)
                return false;
        }
        return true;
    }

    bool m_utf8;
    QStringEncoder m_gb18030{"GB18030"};
};

// Each row of a line: its runs, each placed with ESC $ unless it begins at the margin, then
// the line feed. The spans are written straight into the job.
QByteArray textRows(const PrintedDocument& document, const PrinterSettings& settings) {
    const EscPosColumns columns = escPosColumns(settings.paperWidth);
    TextEncoder encoder(settings.encoding);
    QByteArray out;
    // A row's text and its positions take about two bytes a cell.
    out.reserve(16 + document.lines.size() * 2 * columns.columns);
    if (settings.encoding == PrinterEncoding::Gb18030)
        out += command({FS, '&'});
    if (columns.smallFont)
        out += command({ESC, 'M', 1});
    const QChar replacement(QChar::ReplacementCharacter);
    LineScratch scratch;
    for (const PrintedLine& line : document.lines) {
        const int rows = placeLine(line, columns.columns, scratch);
        for (int row = 0; row < rows; ++row) {
            for (const PlacedSpan& span : scratch.spans) {
                if (span.row != row)
                    continue;
                if (span.startsRun && span.cell > 0) {
                    const int dots = span.cell * columns.cellDots;
                    const char position[] = {ESC, '$', char(dots & 0xFF), char(dots >> 8)};
                    out.append(position, sizeof position);
                }
                encoder.append(out, span.replacement
                                        ? QStringView(&replacement, 1)
                                        : QStringView(line.at(span.piece).text).sliced(span.from, span.to - span.from));
            }
            out += '\n';
        }
    }
    if (settings.encoding == PrinterEncoding::Gb18030)
        out += command({FS, '.'});
    return out;
}

// The printer draws the barcode itself (GS k, CODE128 in its code set B), centred, 1 cm
// high, its text printed under it; three dots to a module where the paper takes them.
QByteArray barcodeCommands(const QString& text, int paperWidth) {
    const QByteArray data = QByteArrayLiteral("{B") + text.toLatin1();
    const int modules = 11 * int(text.size()) + 35 + 20; // start, check, stop and the quiet zones
    const int moduleDots = modules * 3 <= escPosDots(paperWidth) ? 3 : 2;
    QByteArray out = command({ESC, 'a', 1, GS, 'h', 80, GS, 'w', moduleDots, GS, 'H', 2, GS, 'f', 0});
    out += command({GS, 'k', 73, int(data.size())}) + data;
    out += command({ESC, 'a', 0});
    return out;
}

bool isStatusByte(char byte) {
    return (byte & 0x93) == 0x12;
}

} // namespace

EscPosColumns escPosColumns(int paperWidth) {
    const int dots = escPosDots(paperWidth);
    EscPosColumns columns{dots / defaultFontDots, defaultFontDots, false};
    if (columns.columns < receiptCells)
        columns = {dots / smallFontDots, smallFontDots, true};
    return columns;
}

int escPosDots(int paperWidth) {
    return paperWidth == 58 ? 384 : 576;
}

QByteArray escPosJob(const PrintedDocument& document, const PrinterSettings& settings) {
    QByteArray out = command({ESC, '@'});
    if (settings.encoding == PrinterEncoding::Raster)
        out += rasterBands(rasterPage(document, escPosDots(settings.paperWidth)));
    else
        out += textRows(document, settings);
    if (settings.encoding != PrinterEncoding::Raster && !document.barcode.isEmpty())
        out += barcodeCommands(document.barcode, settings.paperWidth);
    if (settings.cut)
        out += command({GS, 'V', 66, 0}); // feeds the last line past the cutter, then cuts
    if (settings.cashDrawer && document.openCashDrawer)
        out += command({ESC, 'p', 0, 25, 250}); // pin 2, 50 ms on, 500 ms off
    return out;
}

QByteArray escPosStatusRequest() {
    return command({DLE, EOT, 2, DLE, EOT, 4});
}

QString escPosStatusProblem(const QByteArray& answers) {
    const char offline = answers.size() > 0 && isStatusByte(answers[0]) ? answers[0] : 0;
    const char paper = answers.size() > 1 && isStatusByte(answers[1]) ? answers[1] : 0;
    if (offline & 0x04)
        return QStringLiteral("打印机盖未关");
    if ((offline & 0x20) || (paper & 0x60))
        return QStringLiteral("打印机缺纸");
    if (offline & 0x40)
        return QStringLiteral("打印机出错");
    return QString();
}
