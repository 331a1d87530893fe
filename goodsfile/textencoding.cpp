/*
 * Maps encoding names to the enum and back, and guesses a file's encoding from its first bytes.
 * detectEncoding trusts a byte-order mark first, then rejects binary data through checkIsText, and
 * only then chooses between UTF-8 and GB18030.
 */
#include "goodsfile/textencoding.h"

#include "core/failure.h"
#include "core/unicodebytes.h"

std::optional<TextEncoding> encodingNamed(const QString& name) {
    // Case, hyphens and underscores do not matter: "UTF-8", "utf_8" and "utf8" all become "utf8".
    const QString key = name.toLower().remove(u'-').remove(u'_');
    if (key == u"utf8")
        return TextEncoding::Utf8;
    if (key == u"utf16" || key == u"utf16le" || key == u"unicode")
        return TextEncoding::Utf16LE;
    if (key == u"utf16be")
        return TextEncoding::Utf16BE;
    if (key == u"gb18030" || key == u"gbk" || key == u"gb2312" || key == u"cp936")
        return TextEncoding::Gb18030;
    return std::nullopt;
}

const char* converterName(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf8:
        return "UTF-8";
    case TextEncoding::Utf16LE:
        return "UTF-16LE";
    case TextEncoding::Utf16BE:
        return "UTF-16BE";
    case TextEncoding::Gb18030:
        return "GB18030";
    }
    return "UTF-8";
}

QString encodingCaption(TextEncoding encoding) {
    return encoding == TextEncoding::Gb18030 ? QStringLiteral("GB18030/GBK")
                                             : QString::fromLatin1(converterName(encoding));
}

TextEncoding detectEncoding(QByteArrayView start) {
    // Must come before checkIsText: UTF-16 text is full of zero bytes and would be refused there.
    if (const std::optional<MarkedEncoding> marked = markedEncodingOf(start)) {
        switch (*marked) {
        case MarkedEncoding::Utf8:
            return TextEncoding::Utf8;
        case MarkedEncoding::Utf16LittleEndian:
            return TextEncoding::Utf16LE;
        case MarkedEncoding::Utf16BigEndian:
            return TextEncoding::Utf16BE;
        }
    }
    // The encoding is still open here; Utf8 stands for both candidates, as the check treats them
    // alike.
    checkIsText(start, TextEncoding::Utf8);
    // The sample is the file's start and may end inside a character.
    return isValidUtf8(start, Ending::MayBeCut) ? TextEncoding::Utf8 : TextEncoding::Gb18030;
}

void checkIsText(QByteArrayView start, TextEncoding encoding) {
    // In UTF-16 each ASCII character has a zero byte, so the tests below would refuse ordinary
    // text.
    if (encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE)
        return;
    // Text of these encodings never holds a NUL byte, and seldom other control characters
    // than tab and line breaks; a file that does is a program, a picture or a packed file.
    qsizetype controls = 0;
    for (char c : start) {
        // Where char is signed, bytes from 0x80 up are negative and would count as control
        // characters without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0)
            throw Failure(QStringLiteral("这不是文本文件 (含有零字节)。UTF-16 文本没有字节顺序标记时, 请用 --encoding "
                                         "utf-16le 或 utf-16be 指定编码。"));
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r')
            ++controls;
    }
    // More than one byte in a hundred is too many: in 1000 bytes 10 pass and 11 throw. An empty
    // sample passes.
    if (controls * 100 > start.size())
        throw Failure(QStringLiteral("这不是文本文件 (含有大量控制字符)。"));
}
