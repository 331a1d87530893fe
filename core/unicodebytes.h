#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// What the bytes of a text file say of their Unicode encoding: a byte-order mark at the
// start, and whether they are valid UTF-8. Config.ini and the goods tool's files are read by
// the same marks and the same check, each with its own rule for text without a mark.

enum class MarkedEncoding { Utf8, Utf16LittleEndian, Utf16BigEndian };

// The mark that starts a text of the encoding: EF BB BF, FF FE, FE FF.
QByteArray byteOrderMark(MarkedEncoding encoding);

// The encoding whose mark the bytes start with; nothing when they start with none.
std::optional<MarkedEncoding> markedEncodingOf(QByteArrayView bytes);

// Whether the bytes are valid UTF-8. The first bytes of a longer text may end inside a
// character: with Ending::MayBeCut a last sequence that the next bytes could finish counts as
// valid.
enum class Ending { Whole, MayBeCut };
bool isValidUtf8(QByteArrayView bytes, Ending ending = Ending::Whole);
