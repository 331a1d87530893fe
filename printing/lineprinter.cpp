/*
 * Builds a document from printed text and hands it over as one job. Text gathers in a piece,
 * pieces with their columns in a line, and finishLine moves the line to the document. A carriage
 * return is held back until later input shows whether a line feed belongs to it. EndDocument ends
 * what is open, resets the state and calls deliver.
 */
#include "printing/lineprinter.h"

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
    // A column just after the text still fits: with 8 cells used, column 9 stays on this line and
    // column 8 goes to the next.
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
    // After "abc\r" this ends the line once and lets a following line feed pass without a second
    // end.
    m_swallowLineFeed = m_pendingReturn;
    m_pendingReturn = false;
    finishLine();
}

QString LinePrinter::EndDocument() {
    resolvePendingReturn();
    if (m_lineOpen)
        finishLine();
    PrintedDocument document{m_fontFace, m_jobName, m_lines, m_openCashDrawer, m_barcode};
    // Reset before deliver, so a printer that throws leaves nothing behind for the next document;
    // the font face stays.
    discardDocument();
    // A barcode or drawer request without any line is not delivered.
    if (document.lines.isEmpty())
        return QString();
    return deliver(document);
}

namespace {

const auto noRecordPrefix = QStringLiteral("printer:");

} // namespace

QString LinePrinter::noRecordReference(const QString& printer) {
    return noRecordPrefix + printer;
}

bool LinePrinter::isNoRecordReference(const QString& reference) {
    return reference.startsWith(noRecordPrefix);
}

JobFate LinePrinter::jobFate(const QString& reference, const QString&) {
    if (isNoRecordReference(reference))
        return JobFate::NoRecord;
    return reference == sentReference ? JobFate::Reached : JobFate::Lost;
}

void LinePrinter::discardDocument() {
    m_jobName.clear();
    m_openCashDrawer = false;
    m_barcode.clear();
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
            // A second return in a row first ends the line that the earlier one held back.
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

// With nothing printed this adds an empty line, which is how blank lines arise.
void LinePrinter::finishLine() {
    if (!m_piece.isEmpty())
        m_line.append({m_pieceColumn, m_piece});
    m_lines.append(m_line);
    m_line.clear();
    m_piece.clear();
    m_pieceColumn = 1;
    m_cell = 0;
    m_lineOpen = false;
}
