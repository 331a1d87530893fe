#pragma once

#include <QByteArray>
#include <QList>

// The encodings a Config.ini is read in and written back in. Whatever the encoding, the
// profile functions look at a line's text in GBK, so that a value reads the same from every
// file; a line they do not change is written back byte for byte.
enum class IniEncoding { Gbk, Utf8, Utf16LittleEndian, Utf16BigEndian };

struct IniLine {
    QByteArray raw; // as in the file, with its line ending
    QByteArray gbk; // the same text in GBK; a character outside GBK is '?'
};

struct IniText {
    IniEncoding encoding = IniEncoding::Gbk;
    QByteArray byteOrderMark; // kept as it was, empty when the file has none
    QList<IniLine> lines;
};

// The file's bytes split into lines in the encoding they carry. Empty bytes are GBK.
IniText decodeIniText(const QByteArray& bytes);

// A line given in GBK, in the encoding.
QByteArray encodeIniLine(const QByteArray& gbkLine, IniEncoding encoding);

// The byte-order mark followed by every line's bytes.
QByteArray encodeIniText(const IniText& text);
