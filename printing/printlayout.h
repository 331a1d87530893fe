#pragma once

#include "printing/lineprinter.h"

#include <QList>
#include <QString>

#include <vector>

// One character placed on a printed row: cell 0 is the left margin.
struct PlacedCharacter {
    int cell = 0;
    QString character;
    bool operator==(const PlacedCharacter&) const = default;
};
using PrintedRow = QList<PlacedCharacter>;

// Characters that stand side by side on a printed row, from the cell of the first on.
struct PlacedRun {
    int cell = 0;
    QString text;
    // The cells the run takes.
    int cells = 0;
    bool operator==(const PlacedRun&) const = default;
};
using PrintedRuns = QList<PlacedRun>;

// A stretch of one piece's characters placed on a row of its line: the piece's text from
// `from` to `to`, or U+FFFD for an unpaired surrogate of it.
struct PlacedSpan {
    // The row of the line, from 0, and the cell the span begins at.
    int row = 0;
    int cell = 0;
    int cells = 0;
    // A new run, or more of the run that ends where it begins on its row.
    bool startsRun = true;
    qsizetype piece = 0;
    qsizetype from = 0;
    qsizetype to = 0;
    bool replacement = false;
};

// Places one line on rows of a given number of cells (at least 2), the spans in the order
// they are laid down (cleared first), and returns the number of rows it takes, at least one.
// Scratch is kept by the caller between lines, so that a document's lines make no
// allocation each.
struct LineScratch {
    std::vector<PlacedSpan> spans;
    // Where the last run of each row of the line ends, -1 where none is.
    std::vector<int> rowEnds;
};
int placeLine(const PrintedLine& line, int cellsPerRow, LineScratch& scratch);

// Places the lines of a document on rows of a given number of cells. A line that runs
// past the right edge is wrapped, never clipped: its characters go on at the left margin
// of the next row, and a Chinese character that would straddle the edge moves whole.
QList<PrintedRuns> layOutRuns(const QList<PrintedLine>& lines, int cellsPerRow);
// The same rows, character by character.
QList<PrintedRow> layOutRows(const QList<PrintedLine>& lines, int cellsPerRow);

// The point size of the printer font at which `cells` cells fit a width, given the width
// of one cell at 1 pt; kept between the smallest and largest sizes a receipt reads at.
double fittingPointSize(double width, double cellWidthAtOnePoint, int cells);

constexpr int receiptCells = 51;
constexpr double smallestPointSize = 6;
constexpr double largestPointSize = 12;
