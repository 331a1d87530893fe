#include "settings/readini.h"

#include "settings/gbk.h"
#include "settings/profile.h"
#include "settings/programfolder.h"

namespace {

// A value comes back through a buffer of this many bytes: at most 143 bytes of it, 71
// Chinese characters.
constexpr int valueBufferSize = 144;

// The value through the fixed buffer, and the number of bytes it took (0 when empty).
std::pair<int, QString> readThroughBuffer(const QString& section, const QString& key, const QString& defaultText) {
    QByteArray buffer(valueBufferSize, ' ');
    const int count =
        readProfileString(toGbk(section), toGbk(key), toGbk(defaultText), buffer.data(), valueBufferSize, IniFile());
    if (count <= 0)
        return {count, QString()};
    const QString value = fromGbk(QByteArrayView(buffer.constData(), count));
    const qsizetype end = value.indexOf(QChar(u'\0'));
    return {count, end < 0 ? value : value.first(end)};
}

} // namespace

QString IniFile() {
    return programFolder() + QStringLiteral("/Config.ini");
}

QString ReadIni(QString section, QString key, QString defaultText) {
    const auto [count, value] = readThroughBuffer(section, key, defaultText);
    if (count <= 0) {
        // Seeds an empty key, or a missing one when the default is blank. A file that cannot
        // be written still gives the default.
        writeProfileString(toGbk(section), toGbk(key), toGbk(defaultText), IniFile());
        return defaultText;
    }
    return value;
}

QString ReadIniValue(const QString& section, const QString& key) {
    return readThroughBuffer(section, key, QString()).second;
}
