/*
 * Turns keys of one Config.ini section into a PrinterSettings. readPrinterSettings fetches each
 * text through setting, which trims it, and passes it to the parser for that key, where an empty
 * text selects the default. A text that no parser accepts ends in unknownValue, so the caller gets
 * either complete settings or a Failure. The keys are read one after another, so the first bad one
 * is reported and the later ones are not looked at.
 */
#include "settings/printersettings.h"

#include "core/failure.h"
#include "settings/readini.h"

#include <QStringList>

namespace {

const auto section = QStringLiteral("系统设置");
const auto printerKey = QStringLiteral("打印机");
const auto encodingKey = QStringLiteral("打印机编码");
const auto paperKey = QStringLiteral("纸宽");
const auto cutKey = QStringLiteral("切纸");
const auto drawerKey = QStringLiteral("钱箱");

// Never returns, which is why the parsers below may end on a call to it without a return value. A
// width of 70 gives "Config.ini 设置有误: 纸宽=70 (可用: 80, 58)".
[[noreturn]] void unknownValue(const QString& key, const QString& value, const QString& allowed) {
    throw Failure(QStringLiteral("Config.ini 设置有误: ") + key + u'=' + value + QStringLiteral(" (可用: ") + allowed +
                  u')');
}

QString setting(const QString& key) {
    return ReadIniValue(section, key).trimmed();
}

PrinterTarget printerTarget(const QString& text) {
    PrinterTarget target;
    target.text = text;
    if (text.isEmpty())
        return target;
    if (text.startsWith(u'/')) {
        target.kind = PrinterTarget::Kind::Device;
        target.path = text;
        return target;
    }
    // A bare "cups:" is 5 characters long and names no queue, so it fails this test and ends in
    // the error below.
    if (text.startsWith(QStringLiteral("cups:")) && text.size() > 5) {
        target.kind = PrinterTarget::Kind::Cups;
        target.path = text.sliced(5);
        return target;
    }
    if (text.startsWith(QStringLiteral("tcp://"))) {
        const QString address = text.sliced(6);
        const qsizetype colon = address.lastIndexOf(u':');
        bool isNumber = false;
        const uint port = colon > 0 ? address.sliced(colon + 1).toUInt(&isNumber) : 0;
        // The range is checked before the cast to quint16, which would turn 65536 into 0.
        if (isNumber && port > 0 && port <= 65535) {
            target.kind = PrinterTarget::Kind::Tcp;
            target.path = address.first(colon);
            target.port = quint16(port);
            return target;
        }
    }
    unknownValue(printerKey, text, QStringLiteral("空, /dev/..., tcp://主机:端口, cups:队列"));
}

PrinterEncoding printerEncoding(const QString& text) {
    const QList<PrinterEncoding> all{PrinterEncoding::Gb18030, PrinterEncoding::Gb18030WithoutFs, PrinterEncoding::Utf8,
                                     PrinterEncoding::Raster};
    if (text.isEmpty())
        return PrinterEncoding::Gb18030;
    // Collects the names that did not match, so that after the loop it holds the full list for the
    // error message.
    QStringList names;
    for (PrinterEncoding encoding : all) {
        if (text.compare(encodingName(encoding), Qt::CaseInsensitive) == 0)
            return encoding;
        names.append(encodingName(encoding));
    }
    unknownValue(encodingKey, text, names.join(QStringLiteral(", ")));
}

int paperWidth(const QString& text) {
    if (text.isEmpty() || text == QStringLiteral("80"))
        return 80;
    if (text == QStringLiteral("58"))
        return 58;
    unknownValue(paperKey, text, QStringLiteral("80, 58"));
}

bool onOff(const QString& key, const QString& text, bool byDefault) {
    if (text.isEmpty())
        return byDefault;
    if (text == QStringLiteral("1") || text == QStringLiteral("0"))
        return text == QStringLiteral("1");
    unknownValue(key, text, QStringLiteral("1, 0"));
}

} // namespace

// These names are also the spellings printerEncoding accepts, so changing one changes which
// Config.ini values are valid.
QString encodingName(PrinterEncoding encoding) {
    switch (encoding) {
    case PrinterEncoding::Gb18030:
        return QStringLiteral("GB18030");
    case PrinterEncoding::Gb18030WithoutFs:
        return QStringLiteral("GB18030-无FS");
    case PrinterEncoding::Utf8:
        return QStringLiteral("UTF-8");
    case PrinterEncoding::Raster:
        return QStringLiteral("位图");
    }
    return QString();
}

PrinterSettings readPrinterSettings() {
    PrinterSettings settings;
    settings.target = printerTarget(setting(printerKey));
    settings.encoding = printerEncoding(setting(encodingKey));
    settings.paperWidth = paperWidth(setting(paperKey));
    settings.cut = onOff(cutKey, setting(cutKey), true);
    settings.cashDrawer = onOff(drawerKey, setting(drawerKey), false);
    return settings;
}
