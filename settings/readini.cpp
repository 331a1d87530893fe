#include "settings/readini.h"

#include "settings/gbk.h"
#include "settings/profile.h"
#include "settings/programfolder.h"

#include <optional>

namespace {

// A value comes back through a buffer of this many bytes: at most 143 bytes of it, 71
// Chinese characters.
constexpr int valueBufferSize = 144;

} // namespace

QString IniFile() {
    return programFolder() + QStringLiteral("/Config.ini");
}

namespace {

// The value, or nothing when the key is empty or missing and the default is blank.
std::optional<QString> readValue(const QString& path, const QString& section, const QString& key,
                                 const QString& defaultText) {
    QByteArray buffer(valueBufferSize, ' ');
    const int count =
        readProfileString(toGbk(section), toGbk(key), toGbk(defaultText), buffer.data(), valueBufferSize, path);
    if (count <= 0)
        return std::nullopt;
    const QString value = fromGbk(QByteArrayView(buffer.constData(), count));
    const qsizetype end = value.indexOf(QChar(u'\0'));
    return end < 0 ? value : value.first(end);
}

} // namespace

QString ReadIni(QString section, QString key, QString defaultText) {
    if (const std::optional<QString> value = readValue(IniFile(), section, key, defaultText))
        return *value;
    // Seeds an empty key, or a missing one when the default is blank. A file that cannot
    // be written still gives the default.
    writeProfileString(toGbk(section), toGbk(key), toGbk(defaultText), IniFile());
    return defaultText;
}

QString readIniWithoutWriting(const QString& iniPath, const QString& section, const QString& key,
                              const QString& defaultText) {
    return readValue(iniPath, section, key, defaultText).value_or(defaultText);
}
