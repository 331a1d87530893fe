/*
 * Reads and writes single values of an INI file as GBK bytes, working on its list of lines. Both
 * directions load the whole file through readIniText and classify its lines with parse; findValue
 * stops at the first matching key, while setValue edits the list in place. The result is encoded
 * again and handed to replaceFileWhole. Nothing is kept between calls, so each one sees the file
 * as it is then. The public functions trim section and key first, because parse yields trimmed
 * names.
 */
#include "settings/profile.h"

#include "settings/gbk.h"
#include "settings/iniencoding.h"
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

// Works on single bytes even from the back: the second byte of a GBK character is 0x40 or above,
// so it is never taken for a blank or a tab.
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
    // The '\n' has to go first, or the '\r' of a "\r\n" would not be at the end and would stay in
    // the text. The result is a view into the line and lives no longer than it.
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
        // A lead byte that ends the name has no partner and is compared as a single byte. The
        // equal sizes checked above make b[i + 1] valid too.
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
    // A lead byte at the very end moves i past the size, which just ends the loop.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isGbkLeadByte(text[i]))
            ++i;
        else if (text[i] == wanted)
            return i;
    }
    return -1;
}

// One classified line. The name is a view into the parsed text, so it must not outlive that text.
// The value is given as offsets instead, which lets setValue keep what stands before and after it.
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
        // The position counts from behind the '[', so it is also the length of the name: "[ab] x"
        // gives 2 and "ab". Text after the ']' is ignored. Without a ']' the line stays Other and
        // the section before it goes on.
        const qsizetype close = findByte(body.sliced(1), ']');
        if (close >= 0) {
            line.kind = ParsedLine::Kind::Section;
            line.name = trimmed(body.sliced(1, close));
        }
    } else if (const qsizetype equals = findByte(text, '='); equals >= 0) {
        // Cut from the whole text and not from body, since the offsets count from the start of the
        // line. A line such as "=5" has no name and stays Other.
        line.name = trimmed(text.first(equals));
        if (!line.name.isEmpty()) {
            line.kind = ParsedLine::Kind::Key;
            // For "k = 5 " the '=' is at 2, so valueStart moves from 3 to 4 and valueEnd from 6 to
            // 5. A value of nothing but blanks gives two equal offsets at the end of the line.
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
    // The length test keeps a lone quote, which is its own front and back, as the value. One pair
    // is removed and no more.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.sliced(1, value.size() - 2);
    return value;
}

// The file's text; empty for a missing file, nothing when it exists but cannot be read or
// exceeds the limit.
std::optional<IniText> readIniText(const QString& path) {
    // A missing file counts as an empty one, so that writeProfileString can create it; nullopt
    // makes it give up instead.
    if (!QFileInfo::exists(path))
        return IniText{};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > profileFileLimit)
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // The limit is tested again on the bytes read, since the file may have grown after the first
    // test.
    if (file.error() != QFileDevice::NoError || bytes.size() > profileFileLimit)
        return std::nullopt;
    return decodeIniText(bytes);
}

std::optional<QByteArray> findValue(QByteArrayView section, QByteArrayView key, const QString& path) {
    const std::optional<IniText> text = readIniText(path);
    if (!text)
        return std::nullopt;
    // Sections of the same name are searched as if they were one: a key the first lacks is still
    // found in the second. Keys before the first section header never match.
    bool inSection = false;
    for (const IniLine& raw : text->lines) {
        const QByteArrayView lineText = content(raw.gbk);
        const ParsedLine line = parse(lineText);
        if (line.kind == ParsedLine::Kind::Section)
            inSection = namesMatch(line.name, section);
        else if (inSection && line.kind == ParsedLine::Kind::Key && namesMatch(line.name, key))
            return withoutQuotes(lineText.sliced(line.valueStart, line.valueEnd - line.valueStart)).toByteArray();
    }
    return std::nullopt;
}

// The first line that has an ending decides for the lines to be added. With no ending to go by,
// the Windows one is used.
QByteArray lineEndingOf(const QList<IniLine>& lines) {
    for (const IniLine& line : lines) {
        if (line.gbk.endsWith("\r\n"))
            return QByteArrayLiteral("\r\n");
        if (line.gbk.endsWith('\n'))
            return QByteArrayLiteral("\n");
    }
    return QByteArrayLiteral("\r\n");
}

IniLine newLine(const QByteArray& gbk, IniEncoding encoding) {
    return {encodeIniLine(gbk, encoding), gbk};
}

// Without this a line added after an unfinished last line would run into it: "a=1" and "b=2" would
// become "a=1b=2". Both forms of the line get the ending, so they stay in step.
void endLine(IniLine& line, const QByteArray& ending, IniEncoding encoding) {
    if (!line.gbk.endsWith('\n')) {
        line.gbk.append(ending);
        line.raw.append(encodeIniLine(ending, encoding));
    }
}

// Replaces the value of the first matching key, in whichever section of that name it stands.
// Failing that, the key is inserted into the first such section, or a new section is appended with
// it.
void setValue(IniText& text, QByteArrayView section, QByteArrayView key, const QByteArray& value) {
    QList<IniLine>& lines = text.lines;
    const QByteArray ending = lineEndingOf(lines);
    // A new key goes to the end of the first section of that name.
    qsizetype lastOfFirstSection = -1;
    bool inSection = false;
    bool inFirstSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArrayView lineText = content(lines[i].gbk);
        const ParsedLine line = parse(lineText);
        if (line.kind == ParsedLine::Kind::Section) {
            inSection = namesMatch(line.name, section);
            // True just for the first header of that name, as lastOfFirstSection is set right
            // after. A repeated section is still searched for the key but does not move the place
            // for a new one.
            inFirstSection = inSection && lastOfFirstSection < 0;
            if (inFirstSection)
                lastOfFirstSection = i;
        } else if (inSection && line.kind == ParsedLine::Kind::Key && namesMatch(line.name, key)) {
            // Keeps the indentation, the blanks around the value and the line ending: "k = 5 \r\n"
            // set to 7 becomes "k = 7 \r\n". Quotes around the old value are replaced along with
            // it. The text is built in full before lines[i] is assigned, because lineText points
            // into that line.
            const QByteArray gbk = lineText.first(line.valueStart).toByteArray() + value +
                                   lineText.sliced(line.valueEnd).toByteArray() + lines[i].gbk.sliced(lineText.size());
            lines[i] = newLine(gbk, text.encoding);
            return;
        } else if (inFirstSection && line.kind != ParsedLine::Kind::Blank) {
            // Blank lines do not count, so a new key lands above the gap before the next section:
            // after "[a]", "x=1" and an empty line it is inserted at index 2.
            lastOfFirstSection = i;
        }
    }
    const IniLine keyLine = newLine(key.toByteArray() + '=' + value + ending, text.encoding);
    if (lastOfFirstSection >= 0) {
        endLine(lines[lastOfFirstSection], ending, text.encoding);
        lines.insert(lastOfFirstSection + 1, keyLine);
        return;
    }
    if (!lines.isEmpty())
        endLine(lines.back(), ending, text.encoding);
    lines.append(newLine('[' + section.toByteArray() + ']' + ending, text.encoding));
    lines.append(keyLine);
}

bool hasLineBreak(QByteArrayView text) {
    return text.contains('\n') || text.contains('\r');
}

// Refuses names that parse would read back as something else: a key starting with ';' would become
// a comment, one starting with '[' no key at all. findByte lets a Chinese character pass whose
// second byte equals ']' or '='.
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
    // Spaces at the end of a default are dropped here, while a value from the file is taken as
    // findValue returned it, with any blanks inside its quotes.
    if (!found) {
        while (text.endsWith(' '))
            text.chop(1);
    }
    // One byte is kept for the NUL: a size of 144 takes at most 143 bytes of text.
    const int count = int(std::min<qsizetype>(text.size(), size - 1));
    std::memcpy(buffer, text.data(), size_t(count));
    buffer[count] = '\0';
    return count;
}

// A key with an empty value counts as present; a file that cannot be read counts as having no key.
bool hasProfileKey(const QByteArray& section, const QByteArray& key, const QString& path) {
    return findValue(trimmed(section), trimmed(key), path).has_value();
}

bool writeProfileString(const QByteArray& section, const QByteArray& key, const QByteArray& value,
                        const QString& path) {
    if (!fitsLayout(section, key, value))
        return false;
    std::optional<IniText> text = readIniText(path);
    if (!text)
        return false;
    // Encoded before setValue changes the text in place, to have something to compare the result
    // with.
    const QByteArray before = encodeIniText(*text);
    setValue(*text, trimmed(section), trimmed(key), value);
    const QByteArray after = encodeIniText(*text);
    // The key already holds the value: nothing to write. Every receipt of a shop without a
    // name would otherwise replace the file twice.
    if (after == before && QFileInfo::exists(path))
        return true;
    return replaceFileWhole(path, after);
}
