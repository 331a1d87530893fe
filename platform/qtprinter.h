#pragma once

#include "platform/lineprinter.h"

#include <QPageLayout>
#include <QString>

class QPrinter;

// The line model on paper, through Qt PrintSupport: by default on the system's default
// printer, or into a PDF file on pages of a given layout (for proofs and tests).
//
// Columns are cells of the width of "0" in the printer font, which falls back to a
// monospace CJK face whose Chinese glyphs are exactly two cells wide; every character is
// drawn at its own cell, so the columns hold whatever face is installed. The point size is
// the one at which the 51-cell ruler fits the printable width, between 6 and 12 pt: on an
// 80 mm roll about 8 pt; on wider paper 12 pt and more cells per row; on paper too narrow
// for 51 cells at 6 pt, rows are shorter and longer lines wrap. A line that runs past the
// right edge wraps to the left margin of the next row. A new page starts when the next
// row would pass the bottom of the printable area.
//
// A document is laid out in full before the print job starts, so a failure (no default
// printer, a printer in an error state, a job that cannot be opened) is reported before
// anything is sent. Qt's submission to the system printer gives no job id, so the job
// reference is empty there; a PDF file written in full gives sentReference.
class QtLinePrinter final : public LinePrinter {
public:
    QtLinePrinter() = default;
    QtLinePrinter(QString pdfPath, QPageLayout pageLayout);

protected:
    QString deliver(const PrintedDocument& document) override;

private:
    void setUpPrinter(QPrinter& printer, const QString& jobName) const;

    QString m_pdfPath;
    QPageLayout m_pageLayout;
};

// The font a document is printed in, before its size is chosen.
QFont printerFontFace(const QString& face);
