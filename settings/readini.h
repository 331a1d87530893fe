#pragma once

#include <QString>

// The full path of Config.ini in the program folder, computed afresh at every call.
QString IniFile();

// A setting of Config.ini, read afresh from the file at every call. A key whose value is
// empty, or a missing key with an empty (or all-blank) default, is written back with the
// default. Never reports an error: a missing or unwritable file gives the default.
QString ReadIni(QString section, QString key, QString defaultText);

// A setting of Config.ini as it stands, read as ReadIni reads it but never written back:
// empty when the key, its section or the file is missing. For the keys whose absence
// must leave the file byte for byte as it was.
QString ReadIniValue(const QString& section, const QString& key);
