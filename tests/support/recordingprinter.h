#pragma once

#include "platform/lineprinter.h"

#include <QStringList>

// Keeps every document the line model hands to the printer, and can be made to fail.
class RecordingPrinter final : public LinePrinter {
public:
    // The lines of a document as plain text: each piece padded with blanks to its column,
    // a Chinese character taking two cells.
    static QStringList textLines(const PrintedDocument& document);
    QStringList lastDocumentLines() const;

    QList<PrintedDocument> documents;
    bool failing = false;

protected:
    void deliver(const PrintedDocument& document) override;
};
