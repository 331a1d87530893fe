#include "settings/scalesettings.h"

#include "core/failure.h"
#include "settings/configkeys.h"
#include "settings/gbk.h"

namespace {

// Config.ini gives at most this many bytes of a value; a longer one arrives cut, which could
// leave a format that still reads but no longer says what the shop wrote.
constexpr qsizetype longestValue = 143;

QString readKey(ConfigKey key, const QString& folder) {
    const QString value = readConfigWithoutWriting(key, folder).trimmed();
    if (toGbk(value).size() >= longestValue)
        refuseConfigValueBecause(key, value,
                                 QStringLiteral("太长: Config.ini 的值最多读 %1 字节").arg(longestValue - 1));
    return value;
}

} // namespace

ScaleLabels readScaleLabels(const QString& folder) {
    const QString formatsText = readKey(ConfigKey::ScaleLabels, folder);
    const QString prefix = readKey(ConfigKey::ScaleNumberPrefix, folder);
    QList<ScaleLabelFormat> formats;
    try {
        formats = parseScaleLabelFormats(formatsText);
    } catch (const Failure& failure) {
        refuseConfigValueBecause(ConfigKey::ScaleLabels, formatsText, failure.message());
    }
    try {
        return ScaleLabels(formats, prefix);
    } catch (const Failure& failure) {
        refuseConfigValueBecause(ConfigKey::ScaleNumberPrefix, prefix, failure.message());
    }
}
