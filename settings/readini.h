#pragma once

#include <QString>

// The full path of Config.ini in the program folder, computed afresh at every call.
QString IniFile();

// A setting of Config.ini, read afresh from the file at every call. A key whose value is
// empty, or a missing key with an empty (or all-blank) default, is written back with the
// default. A value read from the file is cut to 143 bytes of GBK; a default is never cut.
// Never reports an error: a missing or unwritable file gives the default.
QString ReadIni(QString section, QString key, QString defaultText);
