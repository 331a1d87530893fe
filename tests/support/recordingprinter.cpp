#include "support/recordingprinter.h"

#include "core/failure.h"

QStringList RecordingPrinter::textLines(const PrintedDocument& document) {
    QStringList lines;
    for (const PrintedLine& line : document.lines) {
        QString text;
        int cells = 0;
        for (const PrintedPiece& piece : line) {
            if (piece.column - 1 > cells) {
                text += QString(piece.column - 1 - cells, u' ');
                cells = piece.column - 1;
            }
            text += piece.text;
            cells += textCells(piece.text);
        }
        lines.append(text);
    }
    return lines;
}

QStringList RecordingPrinter::lastDocumentLines() const {
    return documents.isEmpty() ? QStringList() : textLines(documents.last());
}

void RecordingPrinter::deliver(const PrintedDocument& document) {
    if (failing)
        throw Failure(QStringLiteral("打印失败: 打印机出错"));
    documents.append(document);
}
