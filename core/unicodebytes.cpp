/*
 * Tells a Unicode encoding by the mark at the start of the bytes and checks UTF-8 by decoding it;
 * both work on the bytes alone and keep no state between calls.
 */
#include "core/unicodebytes.h"

#include <QStringDecoder>

namespace {

constexpr MarkedEncoding markedEncodings[] = {MarkedEncoding::Utf8, MarkedEncoding::Utf16LittleEndian,
                                              MarkedEncoding::Utf16BigEndian};

} // namespace

QByteArray byteOrderMark(MarkedEncoding encoding) {
    switch (encoding) {
    case MarkedEncoding::Utf8:
        return QByteArrayLiteral("\xef\xbb\xbf");
    case MarkedEncoding::Utf16LittleEndian:
        return QByteArrayLiteral("\xff\xfe");
    case MarkedEncoding::Utf16BigEndian:
        return QByteArrayLiteral("\xfe\xff");
    }
    return {};
}

std::optional<MarkedEncoding> markedEncodingOf(QByteArrayView bytes) {
    // No mark is the beginning of another, so the order of the list does not matter.
    for (MarkedEncoding encoding : markedEncodings) {
        if (bytes.startsWith(byteOrderMark(encoding)))
            return encoding;
    }
    return std::nullopt;
}

bool isValidUtf8(QByteArrayView bytes, Ending ending) {
    // A stateful decoder keeps a sequence cut at the end without an error.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           ending == Ending::Whole ? QStringDecoder::Flag::Stateless : QStringDecoder::Flag::Default);
    // decode() only converts when its result becomes a string.
    const QString text = decoder.decode(bytes);
    // Only the error state counts; the text is dropped. E4 B8, a character lacking its third byte,
    // passes with MayBeCut and fails with Whole.
    return !decoder.hasError();
}
