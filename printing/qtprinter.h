#pragma once

#include "printing/lineprinter.h"

#include <QPageLayout>
#include <QString>

// The line model on paper as a PDF document: by default sent to the system's default
// printer through CUPS, or written to a PDF file on pages of a given layout (for proofs and
// tests).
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
// The default printer is checked before the document is drawn, and the document is drawn
// in full, in memory, before the job is created; the job is then streamed to the scheduler
// and its state checked. A queue that is missing, stopped or not accepting jobs, and a job
// that is refused or aborted, are failures, reported before the sale goes on. The job
// reference is the CUPS job's ("QUEUE/ID"); a PDF file written in full gives sentReference.
class QtLinePrinter final : public LinePrinter {
public:
    QtLinePrinter() = default;
    QtLinePrinter(QString pdfPath, QPageLayout pageLayout);

    JobFate jobFate(const QString& reference, const QString& jobName) override;

protected:
    QString deliver(const PrintedDocument& document) override;

private:
    void writePdfFile(const PrintedDocument& document) const;

    QString m_pdfPath;
    QPageLayout m_pageLayout;
};

// The document as PDF pages of the given layout.
QByteArray pdfDocument(const PrintedDocument& document, const QPageLayout& pageLayout);

// Sends the document to the system's default printer as PDF, on the pages of that
// printer; returns the job reference. Throws Failure as QtLinePrinter describes.
QString printOnSystemPrinter(const PrintedDocument& document);

// The name a document's job goes to CUPS under.
QString systemJobTitle(const PrintedDocument& document);

// Whether a job of a CUPS queue, a device or a file reached the printer, by its reference
// or, without one, by the name it was sent under.
JobFate systemJobFate(const QString& reference, const QString& jobName);
