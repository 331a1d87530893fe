#include "printing/printlayout.h"

#include <algorithm>

QList<PrintedRow> layOutRows(const QList<PrintedLine>& lines, int cellsPerRow) {
    cellsPerRow = std::max(cellsPerRow, 2);
    QList<PrintedRow> rows;
    for (const PrintedLine& line : lines) {
        QList<PrintedRow> lineRows{PrintedRow()};
        for (const PrintedPiece& piece : line) {
            int cell = piece.column - 1;
            for (char32_t c : piece.text.toUcs4()) {
                const QString character = QString::fromUcs4(&c, 1);
                const int width = textCells(character);
                int row = cell / cellsPerRow;
                int place = cell % cellsPerRow;
                if (place + width > cellsPerRow) {
                    ++row;
                    place = 0;
                    cell = row * cellsPerRow;
                }
                while (lineRows.size() <= row)
                    lineRows.append(PrintedRow());
                lineRows[row].append({place, character});
                cell += width;
            }
        }
        rows.append(lineRows);
    }
    return rows;
}

double fittingPointSize(double width, double cellWidthAtOnePoint, int cells) {
    if (cellWidthAtOnePoint <= 0 || cells <= 0)
        return largestPointSize;
    return std::clamp(width / (cells * cellWidthAtOnePoint), smallestPointSize, largestPointSize);
}
