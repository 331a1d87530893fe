#pragma once

#include <QList>
#include <QRectF>
#include <QString>

class QFont;
class QPainter;

// A CODE128 barcode as libzint encodes it: its bars across the symbol's width in modules (the
// narrowest bar is one module), the quiet zones not included.
struct Code128 {
    int modules = 0;
    // Each bar's left edge and width, in modules.
    QList<std::pair<double, double>> bars;
};

// The quiet zone a scanner needs on each side of the bars, in modules.
constexpr int code128QuietZone = 10;

// Throws Failure when libzint cannot encode the text (CODE128 takes ASCII).
Code128 code128(const QString& text);

// Where a barcode goes on a page: centred in a width, the bars barHeight high from top, the
// text under them in the font, each module moduleWidth device pixels wide.
struct BarcodePlacement {
    double left = 0;
    double width = 0;
    double top = 0;
    double moduleWidth = 1;
    double barHeight = 1;
};

// The height the barcode and its text take, in device pixels.
double barcodeHeight(const BarcodePlacement& placement, const QFont& font, QPainter& painter);

// Paints the bars in black and the text centred under them.
void paintBarcode(QPainter& painter, const QString& text, const BarcodePlacement& placement, const QFont& font);
