#include "settings/profile.h"

#include "settings/gbk.h"
#include "settings/wholefile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

QByteArrayView trimmed(QByteArrayView text) {
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

// The line without its line ending.
QByteArrayView content(const QByteArray& line) {
    QByteArrayView text(line);
    if (text.endsWith('\n'))
        text.chop(1);
    if (text.endsWith('\r'))
        text.chop(1);
    return text;
}

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Compares character by character, so that the second byte of a Chinese character, which
// may be an ASCII letter, is never folded.
bool namesMatch(QByteArrayView a, QByteArrayView b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (isGbkLeadByte(a[i]) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1])
                return false;
            ++i;
        } else if (asciiLower(a[i]) != asciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

// Finds a single-byte character, stepping over two-byte characters whose second byte may
// equal it (']' is a valid second byte).
qsizetype findByte(QByteArrayView text, char wanted) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isGbkLeadByte(text[i]))
            ++i;
        else if (text[i] == wanted)
            return i;
    }
    return -1;
}

struct ParsedLine {
    enum class Kind { Blank, Other, Section, Key };
    Kind kind = Kind::Other;
    QByteArrayView name;
    // The value's place in the line's content, blanks around it excluded.
    qsizetype valueStart = 0;
    qsizetype valueEnd = 0;
};

ParsedLine parse(QByteArrayView text) {
    ParsedLine line;
    const QByteArrayView body = trimmed(text);
    if (body.isEmpty()) {
        line.kind = ParsedLine::Kind::Blank;
    } else if (body.front() == ';') {
        line.kind = ParsedLine::Kind::Other;
    } else if (body.front() == '[') {
        const qsizetype close = findByte(body.sliced(1), ']');
        if (close >= 0) {
            line.kind = ParsedLine::Kind::Section;
            line.name = trimmed(body.sliced(1, close));
        }
    } else if (const qsizetype equals = findByte(text, '='); equals >= 0) {
        line.name = trimmed(text.first(equals));
        if (!line.name.isEmpty()) {
            line.kind = ParsedLine::Kind::Key;
            line.valueStart = equals + 1;
            while (line.valueStart < text.size() && isBlank(text[line.valueStart]))
                ++line.valueStart;
            line.valueEnd = std::max(line.valueStart, text.size());
            while (line.valueEnd > line.valueStart && isBlank(text[line.valueEnd - 1]))
                --line.valueEnd;
        }
    }
    return line;
}

QByteArrayView withoutQuotes(QByteArrayView value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.sliced(1, value.size() - 2);
    return value;
}

// Reads the file line by line until the handler returns false. False when the file cannot
// be opened or read, or exceeds the limit.
template <typename LineHandler> bool forEachLine(const QString& path, LineHandler handle) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > profileFileLimit)
        return false;
    qint64 total = 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (line.isEmpty() && file.error() != QFileDevice::NoError)
            return false;
        total += line.size();
        if (total > profileFileLimit)
            return false;
        if (!handle(line))
            break;
    }
    return true;
}

std::optional<QByteArray> findValue(QByteArrayView section, QByteArrayView key, const QString& path) {
    std::optional<QByteArray> found;
    bool inSection = false;
    const bool readable = forEachLine(path, [&](const QByteArray& raw) {
        const QByteArrayView text = content(raw);
        const ParsedLine line = parse(text);
        if (line.kind == ParsedLine::Kind::Section)
            inSection = namesMatch(line.name, section);
        else if (inSection && line.kind == ParsedLine::Kind::Key && namesMatch(line.name, key))
            found = withoutQuotes(text.sliced(line.valueStart, line.valueEnd - line.valueStart)).toByteArray();
        return !found;
    });
    return readable ? found : std::nullopt;
}

// All lines with their endings; empty for a missing file, nothing when it exists but
// cannot be read.
std::optional<QList<QByteArray>> readAllLines(const QString& path) {
    QList<QByteArray> lines;
    if (!QFileInfo::exists(path))
        return lines;
    if (!forEachLine(path, [&](const QByteArray& raw) {
            lines.append(raw);
            return true;
        }))
        return std::nullopt;
    return lines;
}

QByteArray lineEndingOf(const QList<QByteArray>& lines) {
    for (const QByteArray& line : lines) {
        if (line.endsWith("\r\n"))
            return QByteArrayLiteral("\r\n");
        if (line.endsWith('\n'))
            return QByteArrayLiteral("\n");
    }
    return QByteArrayLiteral("\r\n");
}

void endLine(QByteArray& line, const QByteArray& ending) {
    if (!line.endsWith('\n'))
        line.append(ending);
}

void setValue(QList<QByteArray>& lines, QByteArrayView section, QByteArrayView key, const QByteArray& value) {
    const QByteArray ending = lineEndingOf(lines);
    // A new key goes to the end of the first section of that name.
    qsizetype lastOfFirstSection = -1;
    bool inSection = false;
    bool inFirstSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArrayView text = content(lines[i]);
        const ParsedLine line = parse(text);
        if (line.kind == ParsedLine::Kind::Section) {
            inSection = namesMatch(line.name, section);
            inFirstSection = inSection && lastOfFirstSection < 0;
            if (inFirstSection)
                lastOfFirstSection = i;
        } else if (inSection && line.kind == ParsedLine::Kind::Key && namesMatch(line.name, key)) {
            lines[i] = text.first(line.valueStart).toByteArray() + value + text.sliced(line.valueEnd).toByteArray() +
                       lines[i].sliced(text.size());
            return;
        } else if (inFirstSection && line.kind != ParsedLine::Kind::Blank) {
            lastOfFirstSection = i;
        }
    }
    const QByteArray keyLine = key.toByteArray() + '=' + value + ending;
    if (lastOfFirstSection >= 0) {
        endLine(lines[lastOfFirstSection], ending);
        lines.insert(lastOfFirstSection + 1, keyLine);
        return;
    }
    if (!lines.isEmpty())
        endLine(lines.back(), ending);
    lines.append('[' + section.toByteArray() + ']' + ending);
    lines.append(keyLine);
}

bool hasLineBreak(QByteArrayView text) {
    return text.contains('\n') || text.contains('\r');
}

bool fitsLayout(QByteArrayView section, QByteArrayView key, QByteArrayView value) {
    const QByteArrayView name = trimmed(key);
    return !hasLineBreak(section) && !hasLineBreak(key) && !hasLineBreak(value) && findByte(section, ']') < 0 &&
           findByte(key, '=') < 0 && !name.isEmpty() && name.front() != ';' && name.front() != '[';
}

} // namespace

int readProfileString(const QByteArray& section, const QByteArray& key, const QByteArray& defaultValue, char* buffer,
                      int size, const QString& path) {
    if (buffer == nullptr || size <= 0)
        return 0;
    const std::optional<QByteArray> found = findValue(trimmed(section), trimmed(key), path);
    QByteArrayView text = found ? QByteArrayView(*found) : QByteArrayView(defaultValue);
    if (!found) {
        while (text.endsWith(' '))
            text.chop(1);
    }
    const int count = int(std::min<qsizetype>(text.size(), size - 1));
    std::memcpy(buffer, text.data(), size_t(count));
    buffer[count] = '\0';
    return count;
}

bool writeProfileString(const QByteArray& section, const QByteArray& key, const QByteArray& value,
                        const QString& path) {
    if (!fitsLayout(section, key, value))
        return false;
    std::optional<QList<QByteArray>> lines = readAllLines(path);
    if (!lines)
        return false;
    const QList<QByteArray> before = *lines;
    setValue(*lines, trimmed(section), trimmed(key), value);
    // The key already holds the value: nothing to write. Every receipt of a shop without a
    // name would otherwise replace the file twice.
    if (*lines == before && QFileInfo::exists(path))
        return true;
    return replaceFileWhole(path, lines->join());
}
