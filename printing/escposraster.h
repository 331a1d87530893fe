#pragma once

#include "printing/lineprinter.h"

#include <QByteArray>
#include <QImage>

// The document drawn as one tall page of the given width in dots, at a receipt printer's
// 203 dots to the inch, with the PDF path's geometry and painting: black on white.
QImage rasterPage(const PrintedDocument& document, int dots);

// The page as raster bands (GS v 0) of 1-bit rows, a set dot being black.
QByteArray rasterBands(const QImage& page);
