/*
 * Draws a document as PDF in memory and hands the bytes to CUPS or writes them to a file.
 * pdfDocument does the drawing for both ways, and QtLinePrinter takes the file when it has a path,
 * the system printer when the path is empty. For the system printer the queue is found first,
 * because the page layout comes from it. systemJobFate later sorts a job's reference by its form
 * to find out what became of it.
 */
#include "printing/qtprinter.h"

#include "core/failure.h"
#include "printing/cupsjob.h"
#include "printing/pagepainter.h"
#include "printing/printerfailure.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// The resolution Qt prints PDF at when asked for high resolution.
constexpr int pdfResolution = 1200;

// The page size and margins the queue's driver reports, as the print dialog would use them.
QPageLayout queuePageLayout(const QString& queue) {
    // The QPrinter is made only to read the layout; nothing is painted on it.
    const QPrinter printer(QPrinterInfo::printerInfo(queue), QPrinter::HighResolution);
    return printer.pageLayout();
}

} // namespace

QByteArray pdfDocument(const PrintedDocument& document, const QPageLayout& pageLayout) {
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(pdfResolution);
    writer.setTitle(QStringLiteral("Corvane"));
    writer.setCreator(QStringLiteral("Corvane"));
    writer.setPageLayout(pageLayout);
    // Measured at the writer's own resolution, so the width and height are in the units the
    // painter draws in.
    const QRectF printable = pageLayout.paintRectPixels(pdfResolution);
    QPainter painter(&writer);
    const PageGeometry page = pageGeometry(document.fontFace, printable.width(), printable.height(), &writer);
    paintDocument(painter, layOutRows(document.lines, page.cellsPerRow), document.barcode, page, printable.width(),
                  Pixels::Any, [&writer] { return writer.newPage(); });
    // Ending the painter finishes the PDF; the bytes aren't complete before it.
    painter.end();
    return pdf;
}

QtLinePrinter::QtLinePrinter(QString pdfPath, QPageLayout pageLayout)
    : m_pdfPath(std::move(pdfPath)), m_pageLayout(std::move(pageLayout)) {}

QString printOnSystemPrinter(const PrintedDocument& document) {
    const QString queue = readyCupsQueue(QString());
    const QByteArray pdf = pdfDocument(document, queuePageLayout(queue));
    return cupsJobReference(submitCupsJob(queue, pdf, CupsFormat::Pdf, systemJobTitle(document)));
}

QString systemJobTitle(const PrintedDocument& document) {
    return document.jobName.isEmpty() ? QStringLiteral("Corvane") : document.jobName;
}

JobFate systemJobFate(const QString& reference, const QString& jobName) {
    if (reference == LinePrinter::sentReference)
        return JobFate::Reached;
    // "printer:/dev/pts/5" must not be taken for job 5 of a queue.
    if (LinePrinter::isNoRecordReference(reference))
        return JobFate::NoRecord;
    if (const std::optional<CupsJob> job = cupsJobFromReference(reference))
        return cupsJobFate(job->queue, job->id);
    // The name is a fallback for an empty reference only: one that is present but matches no known
    // form is Lost, whatever the name.
    if (reference.isEmpty() && !jobName.isEmpty())
        return cupsNamedJobFate(jobName);
    return JobFate::Lost;
}

QString QtLinePrinter::deliver(const PrintedDocument& document) {
    if (m_pdfPath.isEmpty())
        return printOnSystemPrinter(document);
    writePdfFile(document);
    return sentReference;
}

JobFate QtLinePrinter::jobFate(const QString& reference, const QString& jobName) {
    return m_pdfPath.isEmpty() ? systemJobFate(reference, jobName) : LinePrinter::jobFate(reference, jobName);
}

void QtLinePrinter::writePdfFile(const PrintedDocument& document) const {
    const QByteArray pdf = pdfDocument(document, m_pageLayout);
    QFile file(m_pdfPath);
    if (!file.open(QIODevice::WriteOnly))
        throw Failure(printerFailure(QStringLiteral("无法写入"), m_pdfPath));
    // QFile buffers what is written, so a full disk may show only at the flush. Either failure
    // removes the file, so no half-written PDF stays behind.
    if (file.write(pdf) != pdf.size() || !file.flush()) {
        file.remove();
        throw Failure(printerFailure(QStringLiteral("无法写入"), m_pdfPath));
    }
}
