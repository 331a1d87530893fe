#pragma once

#include "printing/lineprinter.h"
#include "printing/printersettings.h"

#include <QByteArray>

// Documents of the line model as ESC/POS, the command language of receipt printers.
//
// Text mode lays the lines out with the PDF path's layout (a Chinese character two cells,
// lines wrapped at the paper's columns) and starts every run of text at its column with
// an absolute position (ESC $), so that the columns stand where the PDF puts them even in
// a font whose Chinese glyphs are not two cells wide. When the 51-cell ruler does not fit
// the columns of the default font (48 on 80 mm, 32 on 58 mm), the smaller font (ESC M 1)
// is chosen: 64 and 42 columns. Raster mode draws the page as the PDF path draws it, at
// the printer's width in dots, and sends it as bands of 1-bit rows (GS v 0).

// The columns of a roll in the font text mode prints in, and the width of one cell.
struct EscPosColumns {
    int columns = 48;
    int cellDots = 12;
    bool smallFont = false;
};
EscPosColumns escPosColumns(int paperWidth);

// The printer's width in dots: 576 on 80 mm paper, 384 on 58 mm.
int escPosDots(int paperWidth);

// The whole job: reset, the document, the cut and the cash drawer as the settings ask.
QByteArray escPosJob(const PrintedDocument& document, const PrinterSettings& settings);

// The real-time status requests (DLE EOT) for the offline cause and the paper sensor.
QByteArray escPosStatusRequest();
// What keeps the printer from printing, from its answers to escPosStatusRequest() in
// order; empty when nothing does or when the answers are not status bytes.
QString escPosStatusProblem(const QByteArray& answers);
