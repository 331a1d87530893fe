/*
 * Runs pdftotext on a PDF and rebuilds its rows of text from the bounding box of each word.
 * wordsOf() reads the boxes in the order they come; readPdfText() derives a cell width, a left
 * margin and a row height from them, then places each word on that grid. All three measures must
 * be known before the first word is placed.
 */
#include "support/pdftext.h"

#include "printing/lineprinter.h"

#include <QMarginsF>
#include <QPageSize>
#include <QProcess>
#include <QSizeF>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace {

struct Word {
    int page = 0;
    double left = 0;
    double top = 0;
    double right = 0;
    QString text;
};

QString pdftotext() {
    return QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
}

// Also counts the pages into `out`, so a word's page number starts at 1. The page width is that of
// the last page read. Malformed XML ends the loop, and the words read so far are kept.
QList<Word> wordsOf(const QByteArray& bboxHtml, PdfText& out) {
    QList<Word> words;
    QXmlStreamReader xml(bboxHtml);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QStringLiteral("page")) {
            ++out.pages;
            out.pageWidth = a.value(QStringLiteral("width")).toDouble();
        } else if (xml.name() == QStringLiteral("word")) {
            Word word{out.pages, a.value(QStringLiteral("xMin")).toDouble(), a.value(QStringLiteral("yMin")).toDouble(),
                      a.value(QStringLiteral("xMax")).toDouble(), QString()};
            word.text = xml.readElementText();
            words.append(word);
        }
    }
    return words;
}

} // namespace

bool pdftotextMissing() {
    return pdftotext().isEmpty();
}

PdfText readPdfText(const QString& pdfPath) {
    PdfText out;
    QProcess reader;
    reader.start(pdftotext(), {QStringLiteral("-bbox"), pdfPath, QStringLiteral("-")});
    // A missing pdftotext ends here too, since a process that never started cannot be waited for.
    if (!reader.waitForFinished(30000) || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
        return out;
    const QList<Word> words = wordsOf(reader.readAllStandardOutput(), out);
    if (words.isEmpty())
        return out;

    double width = 0;
    int cells = 0;
    double leftMargin = words.first().left;
    // Starts huge so that the first word replaces it; a result without words has already returned
    // and keeps 0.
    out.narrowestCell = 1e9;
    for (const Word& word : words) {
        width += word.right - word.left;
        cells += textCells(word.text);
        leftMargin = std::min(leftMargin, word.left);
        const double cell = (word.right - word.left) / textCells(word.text);
        out.widestCell = std::max(out.widestCell, cell);
        out.narrowestCell = std::min(out.narrowestCell, cell);
    }
    // The mean over all cells, so long words weigh more: 24 points for 4 cells and 12.6 for 2 give
    // 36.6 / 6 = 6.1.
    const double cell = width / cells;
    out.leftMargin = leftMargin;

    // Rows are told apart by their top, which differs a little between fonts; blank rows
    // are the gaps of whole row heights.
    double rowHeight = 1e9;
    // Takes the smallest step down that is larger than a cell. With a cell of 6 and tops at 10,
    // 10.5, 22 and 46, the 0.5 is ignored as a font difference and the row height is 11.5.
    for (qsizetype i = 1; i < words.size(); ++i) {
        const double gap = words[i].top - words[i - 1].top;
        if (words[i].page == words[i - 1].page && gap > cell)
            rowHeight = std::min(rowHeight, gap);
    }
    int page = 0;
    double rowTop = 0;
    for (const Word& word : words) {
        // The first word's page differs from 0, so a line exists before lines.last() is used. Each
        // page starts at its first word, without blank rows for the space above it.
        if (word.page != page) {
            page = word.page;
            rowTop = word.top;
            out.lines.append(QString());
        } else if (word.top - rowTop > cell) {
            // In the same example the step from 22 to 46 is 24 / 11.5, rounded to 2: one blank row
            // and the word's own.
            const int rows = int(std::lround((word.top - rowTop) / rowHeight));
            for (int i = 0; i < rows; ++i)
                out.lines.append(QString());
            rowTop = word.top;
        }
        QString& line = out.lines.last();
        // With a margin of 12 and a cell of 6, a word at 54.2 belongs at column 7. If the line
        // already fills 5 cells, two spaces go before it; if it fills 7 or more, the word follows
        // directly.
        const int column = int(std::lround((word.left - leftMargin) / cell));
        const int used = textCells(line);
        line += QString(std::max(column - used, 0), u' ') + word.text;
    }
    return out;
}

QPageLayout receiptRoll(double widthMm, double lengthMm) {
    return QPageLayout(QPageSize(QSizeF(widthMm, lengthMm), QPageSize::Millimeter), QPageLayout::Portrait,
                       QMarginsF(4, 4, 4, 4), QPageLayout::Millimeter);
}
