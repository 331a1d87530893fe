#pragma once

#include "core/printedtext.h"

#include <QList>
#include <QString>

// What became of a job handed to the printer, as far as the print system can tell.
// NoRecord: the job went to a printer that keeps no record of its jobs (a device file, a
// network printer); once its bytes may have gone out, only the paper tells whether the
// receipt came out.
enum class JobFate { Reached, Lost, Unknown, NoRecord };

// One piece of text on a printed line, starting at a column (1 is the left margin).
// Columns are character cells of the printer font: a Chinese character takes two.
struct PrintedPiece {
    int column = 1;
    QString text;
    bool operator==(const PrintedPiece&) const = default;
};
using PrintedLine = QList<PrintedPiece>;

// Everything printed between two ends of document: one print job.
struct PrintedDocument {
    QString fontFace;
    // The name the job goes to the printer under; empty gives the back end's own name.
    QString jobName;
    QList<PrintedLine> lines;
    // Asked for by a settled sale with cash; a printer with a cash drawer opens it.
    bool openCashDrawer = false;
    // Printed after the lines as a CODE128 barcode with its text under it; empty for none.
    QString barcode;
};

// The printer line model: whole lines, open lines, absolute columns, blank lines and the
// end of a document. It collects the document and hands it to deliver() as one job at
// EndDocument, so a document abandoned half-way never reaches the printer.
//
// CR and LF: CR followed by LF ends the line, also when printed as two pieces. A line end
// that falls between the two (an EndLine after a CR) takes the LF with it, so the pair
// never gives two line ends. A CR or LF alone ends the line.
// A piece placed at a column that the line's text already reaches past goes to that
// column of the next line.
class LinePrinter {
public:
    enum class Ending { Open, End };

    virtual ~LinePrinter() = default;

    // A job reference: what delivering a document says about its job, for asking later
    // whether the job reached the printer. "QUEUE/123" is CUPS job 123 on that queue;
    // sentReference means every byte was written to a device, socket or file; empty means
    // the back end cannot tell.
    static inline const QString sentReference = QStringLiteral("sent");
    // The reference of a job while it is being sent to a printer that keeps no record of
    // its jobs, naming that printer; jobFate() answers NoRecord for it.
    static QString noRecordReference(const QString& printer);
    static bool isNoRecordReference(const QString& reference);

    // What the journal keeps about the next document's job before it is sent:
    // noRecordReference() of the printer when it keeps no record of its jobs, empty when
    // the print system can be asked about the job by its name later.
    virtual QString referenceBeforeSending() { return {}; }

    void setFontFace(const QString& face) { m_fontFace = face; }
    QString fontFace() const { return m_fontFace; }
    // Names the job of the document now being printed. A name that says which sale a
    // receipt is for lets the job be found again after the program was ended before it
    // could keep the reference.
    void setJobName(const QString& name) { m_jobName = name; }
    // Asks the printer to open its cash drawer with the document now being printed; a
    // printer without a drawer, or set to leave it shut, ignores the request.
    void openCashDrawer() { m_openCashDrawer = true; }

    void PrintLine(const QString& text);
    void PrintOpen(const QString& text);
    void PrintAtColumn(int column, const QString& text, Ending ending);
    void EndLine();
    // Ends the document with a CODE128 barcode of the text (ASCII), after its lines.
    void PrintBarcode(const QString& text) { m_barcode = text; }
    // Ends the document and releases it to the printer; returns the job reference (empty
    // for an empty document). Throws Failure when the printer cannot take it; the document
    // is dropped either way.
    QString EndDocument();
    // Whether a job reached the printer: a CUPS job that exists and is neither cancelled
    // nor aborted, or a document whose bytes were all sent. reference is what EndDocument
    // returned, empty when it was never kept; then a back end may look the job up by the
    // name it was sent under. Unknown when the print system cannot be asked now. The
    // default knows only sentReference and noRecordReference().
    virtual JobFate jobFate(const QString& reference, const QString& jobName);
    // Drops what was printed since the last end of document.
    void discardDocument();

protected:
    // Sends one finished document to the printer and returns its job reference; throws
    // Failure when it cannot.
    virtual QString deliver(const PrintedDocument& document) = 0;

private:
    void printText(const QString& text);
    void finishLine();
    void resolvePendingReturn();

    QString m_fontFace;
    QString m_jobName;
    bool m_openCashDrawer = false;
    QString m_barcode;
    QList<PrintedLine> m_lines;
    PrintedLine m_line;
    QString m_piece;
    int m_pieceColumn = 1;
    int m_cell = 0; // cells used on the current line
    bool m_lineOpen = false;
    bool m_pendingReturn = false;
    bool m_swallowLineFeed = false;
};
