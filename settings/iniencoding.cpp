#include "settings/iniencoding.h"

#include "core/unicodebytes.h"
#include "settings/gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace {

bool hasMultiByteCharacter(QByteArrayView bytes) {
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// A byte-order mark decides. Without one, text that is valid UTF-8 and holds a character of
// more than one byte is UTF-8, as the desktop's editors save it; anything else is GBK, and
// plain ASCII reads the same either way. GBK text is valid UTF-8 only by accident: in UTF-8
// every byte from 0x80 up belongs to a lead byte followed by exactly the right number of
// bytes 0x80-0xBF, while GBK pairs a first byte 0x81-0xFE with a second byte 0x40-0xFE, and
// a few Chinese characters in a row almost always break the pattern. The section name
// 系统设置 in GBK (cf b5 cd b3 c9 e8 d6 c3) breaks it at c9 e8, so a GBK file that holds the
// section is never taken for UTF-8. (GBK text starting with 锘, ef bb, followed by a byte
// bf would be taken for a UTF-8 mark; a Config.ini does not start so.)
IniEncoding detectEncoding(QByteArrayView bytes, QByteArray& mark) {
    if (const std::optional<MarkedEncoding> marked = markedEncodingOf(bytes)) {
        mark = byteOrderMark(*marked);
        switch (*marked) {
        case MarkedEncoding::Utf8:
            return IniEncoding::Utf8;
        case MarkedEncoding::Utf16LittleEndian:
            return IniEncoding::Utf16LittleEndian;
        case MarkedEncoding::Utf16BigEndian:
            return IniEncoding::Utf16BigEndian;
        }
    }
    mark.clear();
    return hasMultiByteCharacter(bytes) && isValidUtf8(bytes) ? IniEncoding::Utf8 : IniEncoding::Gbk;
}

bool isUtf16(IniEncoding encoding) {
    return encoding == IniEncoding::Utf16LittleEndian || encoding == IniEncoding::Utf16BigEndian;
}

// Where the line that starts at the offset ends: after its line feed, or at the end.
qsizetype lineEnd(QByteArrayView bytes, qsizetype start, IniEncoding encoding) {
    if (!isUtf16(encoding)) {
        const qsizetype feed = bytes.indexOf('\n', start);
        return feed < 0 ? bytes.size() : feed + 1;
    }
    const qsizetype feedByte = encoding == IniEncoding::Utf16LittleEndian ? 0 : 1;
    for (qsizetype unit = start; unit + 1 < bytes.size(); unit += 2) {
        if (bytes[unit + feedByte] == '\n' && bytes[unit + 1 - feedByte] == '\0')
            return unit + 2;
    }
    return bytes.size();
}

QStringConverter::Encoding converterEncoding(IniEncoding encoding) {
    switch (encoding) {
    case IniEncoding::Utf16LittleEndian:
        return QStringConverter::Utf16LE;
    case IniEncoding::Utf16BigEndian:
        return QStringConverter::Utf16BE;
    default:
        return QStringConverter::Utf8;
    }
}

QByteArray toGbkForm(const QByteArray& raw, IniEncoding encoding) {
    if (encoding == IniEncoding::Gbk)
        return raw;
    QStringDecoder decoder(converterEncoding(encoding),
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return toGbk(decoder.decode(raw));
}

} // namespace

IniText decodeIniText(const QByteArray& bytes) {
    IniText text;
    text.encoding = detectEncoding(bytes, text.byteOrderMark);
    for (qsizetype start = text.byteOrderMark.size(); start < bytes.size();) {
        const qsizetype end = lineEnd(bytes, start, text.encoding);
        const QByteArray raw = bytes.sliced(start, end - start);
        text.lines.append({raw, toGbkForm(raw, text.encoding)});
        start = end;
    }
    return text;
}

QByteArray encodeIniLine(const QByteArray& gbkLine, IniEncoding encoding) {
    if (encoding == IniEncoding::Gbk)
        return gbkLine;
    QStringEncoder encoder(converterEncoding(encoding), QStringEncoder::Flag::Stateless);
    return encoder.encode(fromGbk(gbkLine));
}

QByteArray encodeIniText(const IniText& text) {
    QByteArray bytes = text.byteOrderMark;
    for (const IniLine& line : text.lines)
        bytes += line.raw;
    return bytes;
}
