#pragma once

#include "printing/lineprinter.h"

#include <QStringList>

#include <functional>
#include <optional>

// Keeps every document the line model hands to the printer, and can be made to fail.
class RecordingPrinter final : public LinePrinter {
public:
    // The lines of a document as plain text: each piece padded with blanks to its column,
    // a Chinese character taking two cells.
    static QStringList textLines(const PrintedDocument& document);
    QStringList lastDocumentLines() const;

    // A job reached the printer when this printer recorded it (by reference, or by job
    // name in documents or in the spool file), unless fateAnswer says otherwise; a job
    // sent to a printer that keeps no record is NoRecord.
    JobFate jobFate(const QString& reference, const QString& jobName) override;
    QString referenceBeforeSending() override;

    QList<PrintedDocument> documents;
    bool failing = false;
    // What the printer system answers when asked whether a job reached the printer.
    std::optional<JobFate> fateAnswer;
    // When set, the name of every delivered job is appended to this file as one line before
    // deliver returns, so that a later process still finds the jobs of one that was killed.
    QString spoolPath;
    // When set, this printer stands for a device or network printer of that name, which
    // keeps no record of its jobs.
    QString noRecordPrinter;
    // Called once a document has been delivered, before deliver returns.
    std::function<void()> delivered;

protected:
    QString deliver(const PrintedDocument& document) override;

private:
    bool spooled(const QString& jobName) const;

    int m_delivered = 0;
};
