/*
 * Places printed lines on rows of fixed-width cells and picks the font size at which a given
 * number of cells fits. placeLine decides where a line wraps and leaves index ranges into its
 * pieces, not copied text, in a scratch the caller reuses. layOutRuns turns those ranges into runs
 * of text, and layOutRows splits the runs into single characters, so both forms break rows at the
 * same places.
 */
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
    // The bound is tested before the next unit is read, so a high surrogate at the very end of the
    // text falls through to the replacement below.
    if (unit.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        return {QChar::surrogateToUcs4(unit, text.at(at + 1)), 2};
    return {QChar::ReplacementCharacter, 1};
}

} // namespace

// The text is walked code point by code point, and the characters that follow each other on
// a row make one span: no string is made per character.
int placeLine(const PrintedLine& line, int cellsPerRow, LineScratch& scratch) {
    std::vector<PlacedSpan>& spans = scratch.spans;
    std::vector<int>& rowEnds = scratch.rowEnds;
    spans.clear();
    // One row exists from the start, so a line without characters still takes a row on paper.
    rowEnds.assign(1, -1);
    for (qsizetype index = 0; index < line.size(); ++index) {
        const PrintedPiece& piece = line.at(index);
        const QString& text = piece.text;
        int cell = piece.column - 1;
        // The span being laid down, if any.
        PlacedSpan* open = nullptr;
        for (qsizetype at = 0; at < text.size();) {
            const auto [character, units] = codePointAt(text, at);
            const int width = characterCells(character);
            int row = cell / cellsPerRow;
            int place = cell % cellsPerRow;
            // With 51 cells a row, a two-cell character at cell 50 has row 0 and place 50; 50 + 2
            // passes 51, so it moves to row 1, place 0. The cell becomes 51, and what follows
            // counts on from there.
            if (place + width > cellsPerRow) {
                ++row;
                place = 0;
                cell = row * cellsPerRow;
            }
            const bool replacement = units == 1 && text.at(at).isSurrogate();
            // A replacement gets a span of its own, since its text can't be taken from the piece
            // by index.
            if (!open || open->row != row || open->cell + open->cells != place || replacement || open->replacement) {
                if (int(rowEnds.size()) <= row)
                    rowEnds.resize(size_t(row) + 1, -1);
                // A span that begins where the row's last run ends joins that run, even from
                // another piece.
                const bool continues = rowEnds[size_t(row)] == place;
                open = &spans.emplace_back(PlacedSpan{row, place, 0, !continues, index, at, at, replacement});
            }
            open->cells += width;
            open->to = at + units;
            cell += width;
            rowEnds[size_t(row)] = place + width;
            at += units;
        }
    }
    return int(rowEnds.size());
}

QList<PrintedRuns> layOutRuns(const QList<PrintedLine>& lines, int cellsPerRow) {
    // A two-cell character would never fit a narrower row, and zero would divide by zero in
    // placeLine.
    cellsPerRow = std::max(cellsPerRow, 2);
    QList<PrintedRuns> rows;
    rows.reserve(lines.size());
    LineScratch scratch;
    for (const PrintedLine& line : lines) {
        const qsizetype firstRow = rows.size();
        rows.resize(firstRow + placeLine(line, cellsPerRow, scratch));
        for (const PlacedSpan& span : scratch.spans) {
            PrintedRuns& runs = rows[firstRow + span.row];
            if (span.startsRun)
                runs.append({span.cell, QString(), 0});
            // A run is there to take: the first span on a row finds -1 in rowEnds and so starts
            // one.
            PlacedRun& run = runs.last();
            if (span.replacement)
                run.text += QChar(QChar::ReplacementCharacter);
            else
                run.text.append(line.at(span.piece).text.constData() + span.from, span.to - span.from);
            run.cells += span.cells;
        }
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
    // A width of 204 with cells of 0.5 at 1 pt and 51 cells gives 204 / 25.5 = 8 pt.
    return std::clamp(width / (cells * cellWidthAtOnePoint), smallestPointSize, largestPointSize);
}
