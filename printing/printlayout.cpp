#include "printing/printlayout.h"

#include "core/printedtext.h"

#include <algorithm>

namespace {

// The code point at a position of the text and the UTF-16 units it takes there; an unpaired
// surrogate stands for U+FFFD, as QString::toUcs4 reads it.
std::pair<char32_t, qsizetype> codePointAt(const QString& text, qsizetype at) {
    const QChar unit = text.at(at);
    if (!unit.isSurrogate())
        return {unit.unicode(), 1};
    if (unit.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        return {QChar::surrogateToUcs4(unit, text.at(at + 1)), 2};
    return {QChar::ReplacementCharacter, 1};
}

} // namespace

// The text is walked code point by code point, each appended to the run it continues: no
// string is made per character.
QList<PrintedRuns> layOutRuns(const QList<PrintedLine>& lines, int cellsPerRow) {
    cellsPerRow = std::max(cellsPerRow, 2);
    QList<PrintedRuns> rows;
    for (const PrintedLine& line : lines) {
        QList<PrintedRuns> lineRows{PrintedRuns()};
        for (const PrintedPiece& piece : line) {
            int cell = piece.column - 1;
            const QString& text = piece.text;
            for (qsizetype at = 0; at < text.size();) {
                const auto [character, units] = codePointAt(text, at);
                const int width = characterCells(character);
                int row = cell / cellsPerRow;
                int place = cell % cellsPerRow;
                if (place + width > cellsPerRow) {
                    ++row;
                    place = 0;
                    cell = row * cellsPerRow;
                }
                while (lineRows.size() <= row)
                    lineRows.append(PrintedRuns());
                PrintedRuns& runs = lineRows[row];
                if (runs.isEmpty() || runs.last().cell + runs.last().cells != place)
                    runs.append({place, QString(), 0});
                PlacedRun& run = runs.last();
                if (character == QChar::ReplacementCharacter && units == 1)
                    run.text += QChar(QChar::ReplacementCharacter);
                else
                    run.text.append(text.constData() + at, units);
                run.cells += width;
                cell += width;
                at += units;
            }
        }
        rows.append(lineRows);
    }
    return rows;
}

QList<PrintedRow> layOutRows(const QList<PrintedLine>& lines, int cellsPerRow) {
    QList<PrintedRow> rows;
    for (const PrintedRuns& runs : layOutRuns(lines, cellsPerRow)) {
        PrintedRow& row = rows.emplace_back();
        for (const PlacedRun& run : runs) {
            int cell = run.cell;
            for (qsizetype at = 0; at < run.text.size();) {
                const auto [character, units] = codePointAt(run.text, at);
                row.append({cell, run.text.mid(at, units)});
                cell += characterCells(character);
                at += units;
            }
        }
    }
    return rows;
}

double fittingPointSize(double width, double cellWidthAtOnePoint, int cells) {
    if (cellWidthAtOnePoint <= 0 || cells <= 0)
        return largestPointSize;
    return std::clamp(width / (cells * cellWidthAtOnePoint), smallestPointSize, largestPointSize);
}
