#pragma once

#include <QImage>
#include <QList>
#include <QStringList>

// What an ESC/POS receipt printer would make of a byte stream: lines of text with each run
// at the cell its absolute position (ESC $) names, the cuts and cash-drawer kicks, and the
// raster bands (GS v 0) stacked into one image. Text is decoded as GB18030 unless told
// UTF-8; a command it does not know is kept in `unknown`, so a test sees it.
struct EscPosPrintout {
    QStringList lines;
    int cuts = 0;
    int drawerKicks = 0;
    int statusRequests = 0;
    bool enteredChineseMode = false; // FS &
    bool smallFont = false;          // ESC M 1
    QImage image;                    // null when no raster was sent
    // The CODE128 barcodes printed (GS k), as the texts they encode, and the width of
    // their modules in dots (GS w) and their height (GS h) when they were printed.
    QStringList barcodes;
    int barcodeModuleDots = 0;
    int barcodeHeight = 0;
    bool barcodeCentred = false; // ESC a 1 when the barcode was printed
    QStringList unknown;

    // The image's rows with black dots, as runs [first, last]: one run per row of text.
    QList<std::pair<int, int>> inkedRows() const;
};

EscPosPrintout readEscPos(const QByteArray& bytes, bool utf8 = false);
