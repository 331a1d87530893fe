#pragma once

#include <QImage>
#include <QStringList>

// The barcodes a scanner's decoder finds, read with zbarimg (zbar-tools) from an image or from
// each page of a PDF rendered with pdftoppm (poppler-utils) at 300 dots to the inch; each as
// its kind and text, "CODE-128:XS12". Empty when there is none.
bool zbarMissing();
QStringList barcodesInImage(const QImage& image);
QStringList barcodesInPdf(const QString& pdfPath);
