#include "core/printedtext.h"

#include <QList>

namespace {

bool isWide(char32_t c) {
    // Most of a receipt (digits, prices, rulers, Latin names) is below the first range.
    if (c < 0x1100)
        return false;
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
           (c >= 0x20000 && c <= 0x3FFFD);
}

} // namespace

int characterCells(char32_t character) {
    return isWide(character) ? 2 : 1;
}

// Walked code point by code point without a copy of the text: a report pads every cell. An
// unpaired surrogate counts as U+FFFD, one cell, as QString::toUcs4 reads it.
int textCells(const QString& text) {
    int cells = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar unit = text.at(at);
        char32_t c = unit.unicode();
        if (unit.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
            c = QChar::surrogateToUcs4(unit, text.at(++at));
        else if (unit.isSurrogate())
            c = QChar::ReplacementCharacter;
        cells += isWide(c) ? 2 : 1;
    }
    return cells;
}

QString ruler() {
    return QString(51, u'-');
}
