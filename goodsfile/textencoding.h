#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// The encodings a catalogue file comes in: what spreadsheet programs save as CSV or
// "Unicode text", and what a Chinese one saves by default (GBK, read as its superset GB18030).
enum class TextEncoding { Utf8, Utf16LE, Utf16BE, Gb18030 };

// The encoding named on the command line ("utf-8", "utf-16le", "gbk", …); nothing for a
// name it does not know. "utf-16" alone is little-endian, as Windows writes it.
std::optional<TextEncoding> encodingNamed(const QString& name);
// The name Qt's converters know it by, and the one the report shows.
const char* converterName(TextEncoding encoding);
QString encodingCaption(TextEncoding encoding);

// The encoding of a file from its first bytes: a byte-order mark, else UTF-8 when the
// bytes are valid UTF-8, else GB18030. Throws Failure for bytes that are not text at all.
TextEncoding detectEncoding(QByteArrayView start);
// Throws Failure when the bytes look like binary data rather than text in this encoding.
void checkIsText(QByteArrayView start, TextEncoding encoding);
