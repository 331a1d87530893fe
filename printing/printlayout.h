#pragma once

#include "printing/lineprinter.h"

#include <QList>
#include <QString>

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
