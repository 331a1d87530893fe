#include "settings/readini.h"

#include "settings/gbk.h"
#include "settings/profile.h"
#include "settings/programfolder.h"

namespace {

// A value comes back through a buffer of this many bytes: at most 143 bytes of it, 71
// Chinese characters.
constexpr int valueBufferSize = 144;

} // namespace

QString IniFile() {
    return programFolder() + QStringLiteral("/Config.ini");
}

namespace {

QString valueIn(const QByteArray& buffer, int count) {
    const QString value = fromGbk(QByteArrayView(buffer.constData(), count));
    const qsizetype end = value.indexOf(QChar(u'\0'));
    return end < 0 ? value : value.first(end);
}

} // namespace

QString readIniWithoutSeeding(const QString& iniPath, const QString& section, const QString& key,
                              const QString& defaultText) {
    QByteArray buffer(valueBufferSize, ' ');
    const int count =
        readProfileString(toGbk(section), toGbk(key), toGbk(defaultText), buffer.data(), valueBufferSize, iniPath);
    return count <= 0 ? defaultText : valueIn(buffer, count);
}

QString ReadIni(QString section, QString key, QString defaultText) {
    QByteArray buffer(valueBufferSize, ' ');
    const int count =
        readProfileString(toGbk(section), toGbk(key), toGbk(defaultText), buffer.data(), valueBufferSize, IniFile());
    if (count <= 0) {
        // Seeds an empty key, or a missing one when the default is blank. A file that cannot
        // be written still gives the default.
        writeProfileString(toGbk(section), toGbk(key), toGbk(defaultText), IniFile());
        return defaultText;
    }
    return valueIn(buffer, count);
}
