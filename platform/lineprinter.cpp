/*
 * Turns printed text into lines of column-placed pieces and passes them on as one document.
 * printText feeds characters into the open piece, finishLine moves the piece and its line into
 * m_lines, and EndDocument hands the lines to deliver. A CR is held in m_pendingReturn until what
 * follows shows whether an LF or EndLine completes it.
 */
#include "platform/lineprinter.h"

namespace {

bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
           (c >= 0x20000 && c <= 0x3FFFD);
}

} // namespace

// Counting code points, not UTF-16 units, makes a surrogate pair one character; "A中" gives 1 + 2 =
// 3.
int textCells(const QString& text) {
    int cells = 0;
    for (char32_t c : text.toUcs4())
        cells += isWide(c) ? 2 : 1;
    return cells;
}

void LinePrinter::PrintLine(const QString& text) {
    printText(text);
    EndLine();
}

void LinePrinter::PrintOpen(const QString& text) {
    printText(text);
}

void LinePrinter::PrintAtColumn(int column, const QString& text, Ending ending) {
    resolvePendingReturn();
    column = std::max(column, 1);
    // With 9 cells used, column 10 still fits this line; with 10 used, the text goes to the next
    // one.
    if (m_cell > column - 1)
        finishLine();
    if (!m_piece.isEmpty())
        m_line.append({m_pieceColumn, m_piece});
    m_piece.clear();
    m_pieceColumn = column;
    m_cell = column - 1;
    m_lineOpen = true;
    printText(text);
    if (ending == Ending::End)
        EndLine();
}

void LinePrinter::EndLine() {
    // A held CR and this call make one line end, and an LF printed next is dropped as the CR's
    // other half.
    m_swallowLineFeed = m_pendingReturn;
    m_pendingReturn = false;
    finishLine();
}

QString LinePrinter::EndDocument() {
    resolvePendingReturn();
    if (m_lineOpen)
        finishLine();
    PrintedDocument document{m_fontFace, m_jobName, m_lines, m_openCashDrawer};
    // The state is cleared before deliver runs, so a Failure thrown there leaves no old lines
    // behind.
    discardDocument();
    if (document.lines.isEmpty())
        return QString();
    return deliver(document);
}

JobFate LinePrinter::jobFate(const QString& reference, const QString&) {
    return reference == sentReference ? JobFate::Reached : JobFate::Lost;
}

void LinePrinter::discardDocument() {
    m_jobName.clear();
    m_openCashDrawer = false;
    m_lines.clear();
    m_line.clear();
    m_piece.clear();
    m_pieceColumn = 1;
    m_cell = 0;
    m_lineOpen = false;
    m_pendingReturn = false;
    m_swallowLineFeed = false;
}

void LinePrinter::printText(const QString& text) {
    for (char32_t c : text.toUcs4()) {
        if (c == U'\r') {
            // A second CR ends the line the first one was holding, so two CRs give two line ends.
            resolvePendingReturn();
            m_pendingReturn = true;
            m_swallowLineFeed = false;
            continue;
        }
        if (c == U'\n') {
            bool swallow = m_swallowLineFeed && !m_pendingReturn;
            m_pendingReturn = false;
            m_swallowLineFeed = false;
            if (!swallow)
                finishLine();
            continue;
        }
        resolvePendingReturn();
        m_swallowLineFeed = false;
        if (!m_lineOpen) {
            m_lineOpen = true;
            m_pieceColumn = m_cell + 1;
        }
        QString character = QString::fromUcs4(&c, 1);
        m_piece += character;
        m_cell += textCells(character);
    }
}

void LinePrinter::resolvePendingReturn() {
    if (m_pendingReturn) {
        m_pendingReturn = false;
        finishLine();
    }
}

void LinePrinter::finishLine() {
    if (!m_piece.isEmpty())
        m_line.append({m_pieceColumn, m_piece});
    // An empty m_line is appended too, which is how blank lines keep their place.
    m_lines.append(m_line);
    m_line.clear();
    m_piece.clear();
    m_pieceColumn = 1;
    m_cell = 0;
    m_lineOpen = false;
}
