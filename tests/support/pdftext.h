#pragma once

#include <QPageLayout>
#include <QStringList>

// What a PDF shows, read back with pdftotext (poppler-utils) from the position of every
// word: each row of text with each word at the character cell where it starts, a Chinese
// character taking two cells, and blank rows kept. The cell is the width of the printed
// characters themselves, so a word that is not drawn in whole cells shows as a mismatch.
struct PdfText {
    QStringList lines;
    int pages = 0;
    // The widest and narrowest cell width found over all words, in points.
    double widestCell = 0;
    double narrowestCell = 0;
    // The page width and the left end of the leftmost word, in points.
    double pageWidth = 0;
    double leftMargin = 0;
};

bool pdftotextMissing();
// Empty (no pages) when pdftotext fails or the output cannot be read.
PdfText readPdfText(const QString& pdfPath);

// A receipt roll of the given width and length, with the about 4 mm a receipt printer
// leaves unprinted at each side.
QPageLayout receiptRoll(double widthMm, double lengthMm);
