#include "settings/readini.h"

#include "settings/gbk.h"
#include "settings/profile.h"

#include <optional>

namespace {

// A value comes back through a buffer of this many bytes: at most 143 bytes of it, 71
// Chinese characters.
constexpr int valueBufferSize = 144;

QString withoutTrailingBlanks(QString text) {
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

// The value of the key or the default; nothing when that is empty.
std::optional<QString> readValue(const QString& folder, const QString& section, const QString& key,
                                 const QString& defaultText) {
    QByteArray buffer(valueBufferSize, ' ');
    const int count = readProfileString(toGbk(section), toGbk(key), toGbk(defaultText), buffer.data(), valueBufferSize,
                                        IniFile(folder));
    if (count <= 0)
        return std::nullopt;
    // The buffer's cut is for values read from the file. A default the program supplies, such
    // as the database path in a deep program folder, is used whole, as it was passed.
    if (!hasProfileKey(toGbk(section), toGbk(key), IniFile(folder)))
        return withoutTrailingBlanks(defaultText);
    const QString value = fromGbk(QByteArrayView(buffer.constData(), count));
    const qsizetype end = value.indexOf(QChar(u'\0'));
    return end < 0 ? value : value.first(end);
}

} // namespace

QString IniFile(const QString& folder) {
    return folder + QStringLiteral("/Config.ini");
}

QString ReadIni(const QString& folder, QString section, QString key, QString defaultText) {
    const std::optional<QString> value = readValue(folder, section, key, defaultText);
    if (!value) {
        // Seeds an empty key, or a missing one when the default is blank. A file that cannot
        // be written still gives the default.
        writeProfileString(toGbk(section), toGbk(key), toGbk(defaultText), IniFile(folder));
        return defaultText;
    }
    return *value;
}

QString readIniWithoutWriting(const QString& folder, const QString& section, const QString& key,
                              const QString& defaultText) {
    return readValue(folder, section, key, defaultText).value_or(defaultText);
}
