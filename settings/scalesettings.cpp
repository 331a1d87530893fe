/*
 * Reads both keys, then parses the formats and builds the ScaleLabels in separate try blocks, so
 * that a Failure is reported against the key it belongs to.
 */
#include "settings/scalesettings.h"

#include "core/failure.h"
#include "settings/configkeys.h"

ScaleLabels readScaleLabels(const QString& folder) {
    const QString formatsText = readExtensionValue(ConfigKey::ScaleLabels, folder);
    const QString prefix = readExtensionValue(ConfigKey::ScaleNumberPrefix, folder);
    QList<ScaleLabelFormat> formats;
    try {
        formats = parseScaleLabelFormats(formatsText);
    } catch (const Failure& failure) {
        refuseConfigValueBecause(ConfigKey::ScaleLabels, formatsText, failure.message());
    }
    try {
        // The formats have been parsed by now, so a Failure here is put down to the prefix.
        return ScaleLabels(formats, prefix);
    } catch (const Failure& failure) {
        refuseConfigValueBecause(ConfigKey::ScaleNumberPrefix, prefix, failure.message());
    }
}
