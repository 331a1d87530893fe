#pragma once

#include <QByteArray>
#include <QString>

// Initialization files in the Windows layout ("[section]" lines, then "key=value" lines).
// Names and values are passed as GBK bytes; the file may be GBK, UTF-8 or UTF-16 and is
// written back in its own encoding (settings/iniencoding.h). Names match without regard to
// ASCII letter case; blanks around names, '=' and values do not count; lines starting with
// ';' are comments; the first occurrence of a key wins; a value in matching double or
// single quotes loses them.

// A file larger than this is treated as unreadable: reading it gives the default, and it is
// never rewritten, since a file that could not be read would be lost.
constexpr qint64 profileFileLimit = 16 * 1024 * 1024;

// Copies the key's value into buffer, or, when the key, its section or the file is missing,
// the default without its trailing blanks; either is cut to size - 1 bytes and ended with a
// NUL. Returns the number of bytes copied without the NUL (0 for an empty value).
int readProfileString(const QByteArray& section, const QByteArray& key, const QByteArray& defaultValue, char* buffer,
                      int size, const QString& path);

// True when the file holds the key in the section (a value read by readProfileString comes
// from the file, not from the default).
bool hasProfileKey(const QByteArray& section, const QByteArray& key, const QString& path);

// Sets the key to the value, replacing an existing key's value or adding the key at the end
// of its section, the section at the end of the file and the file as needed. Every other
// line stays byte for byte as it was. The file is replaced as a whole, never left
// half-written. False when nothing was written: the file could not be read or written, or
// a name or the value would break the file's layout (a line break, a ']' in the section, a
// '=' in the key).
bool writeProfileString(const QByteArray& section, const QByteArray& key, const QByteArray& value, const QString& path);
