#pragma once

#include <QList>
#include <QString>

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
    QList<PrintedLine> lines;
};

// The number of character cells a text takes in the printer font.
int textCells(const QString& text);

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

    void setFontFace(const QString& face) { m_fontFace = face; }
    QString fontFace() const { return m_fontFace; }

    void PrintLine(const QString& text);
    void PrintOpen(const QString& text);
    void PrintAtColumn(int column, const QString& text, Ending ending);
    void EndLine();
    // Ends the document and releases it to the printer. Throws Failure when the printer
    // cannot take it; the document is dropped either way.
    void EndDocument();
    // Drops what was printed since the last end of document.
    void discardDocument();

protected:
    // Sends one finished document to the printer; throws Failure when it cannot.
    virtual void deliver(const PrintedDocument& document) = 0;

private:
    void printText(const QString& text);
    void finishLine();
    void resolvePendingReturn();

    QString m_fontFace;
    QList<PrintedLine> m_lines;
    PrintedLine m_line;
    QString m_piece;
    int m_pieceColumn = 1;
    int m_cell = 0; // cells used on the current line
    bool m_lineOpen = false;
    bool m_pendingReturn = false;
    bool m_swallowLineFeed = false;
};
