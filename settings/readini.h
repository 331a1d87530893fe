#pragma once

#include <QString>

// The full path of Config.ini in the program folder.
QString IniFile(const QString& folder);

// A setting of Config.ini in the program folder, read afresh from the file at every call. A
// key whose value is empty, or a missing key with an empty (or all-blank) default, is
// written back with the default. A value read from the file is cut to 143 bytes of GBK; a
// default is never cut. Never reports an error: a missing or unwritable file gives the
// default.
QString ReadIni(const QString& folder, QString section, QString key, QString defaultText);

// The same reading, but nothing is ever written: a missing or empty key gives the default.
// For keys the shop may add, so that a Config.ini without them stays byte for byte.
QString readIniWithoutWriting(const QString& folder, const QString& section, const QString& key,
                              const QString& defaultText);
