/*
 * Turns the text of the printer keys into typed settings. readPrinterSettings trims each value and
 * hands it to a parser of its own, which returns a result or throws, so a caller gets a complete
 * PrinterSettings or none. The keys are checked in turn, and the first bad one ends the reading.
 * Most parsers finish in refuseConfigValue with no return after it, so they rely on it never
 * returning.
 */
#include "printing/printersettings.h"

#include "core/failure.h"
#include "settings/configkeys.h"

#include <QFile>
#include <QStringList>

#include <sys/stat.h>

namespace {

// stat follows symbolic links, so a link to a regular file counts as one. A path that cannot be
// examined gives false and is accepted as a device.
bool isRegularFile(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

PrinterTarget printerTarget(const QString& text) {
    PrinterTarget target;
    target.text = text;
    if (text.isEmpty())
        return target;
    if (text.startsWith(u'/')) {
        // ESC/POS bytes appended to Config.ini or to the database itself would damage it. A
        // device that is not there now (a USB printer unplugged) fails when a receipt is sent.
        if (isRegularFile(text))
            throw Failure(QStringLiteral("Config.ini 设置有误: ") +
                          QString::fromUtf16(configEntry(ConfigKey::Printer).name) + u'=' + text +
                          QStringLiteral(" (不是打印机设备)"));
        target.kind = PrinterTarget::Kind::Device;
        target.path = text;
        return target;
    }
    // A bare "cups:" has no queue name and falls through to the refusal at the end.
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
        // The range is checked before the cast to quint16, which would turn 65537 into 1.
        if (isNumber && port > 0 && port <= 65535) {
            target.kind = PrinterTarget::Kind::Tcp;
            target.path = address.first(colon);
            target.port = quint16(port);
            return target;
        }
    }
    refuseConfigValue(ConfigKey::Printer, text, QStringLiteral("空, /dev/..., tcp://主机:端口, cups:队列"));
}

// Matches against encodingName whatever the case, so "utf-8" is accepted too. A new encoding has
// to join this list as well as encodingName, or its name is refused; the names gathered on the way
// tell the user what is allowed.
PrinterEncoding printerEncoding(const QString& text) {
    const QList<PrinterEncoding> all{PrinterEncoding::Gb18030, PrinterEncoding::Gb18030WithoutFs, PrinterEncoding::Utf8,
                                     PrinterEncoding::Raster};
    QStringList names;
    for (PrinterEncoding encoding : all) {
        if (text.compare(encodingName(encoding), Qt::CaseInsensitive) == 0)
            return encoding;
        names.append(encodingName(encoding));
    }
    refuseConfigValue(ConfigKey::PrinterEncoding, text, names.join(QStringLiteral(", ")));
}

int paperWidth(const QString& text) {
    // Text is compared, not numbers, so "080" or "80mm" is refused.
    if (text == QStringLiteral("80"))
        return 80;
    if (text == QStringLiteral("58"))
        return 58;
    refuseConfigValue(ConfigKey::PaperWidth, text, QStringLiteral("80, 58"));
}

bool onOff(ConfigKey key, const QString& text) {
    if (text == QStringLiteral("1") || text == QStringLiteral("0"))
        return text == QStringLiteral("1");
    refuseConfigValue(key, text, QStringLiteral("1, 0"));
}

} // namespace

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
    // Reached only by a value outside the enumeration.
    return QString();
}

PrinterSettings readPrinterSettings(const QString& folder) {
    const auto setting = [&folder](ConfigKey key) { return readConfig(key, folder).trimmed(); };
    PrinterSettings settings;
    settings.target = printerTarget(setting(ConfigKey::Printer));
    settings.encoding = printerEncoding(setting(ConfigKey::PrinterEncoding));
    settings.paperWidth = paperWidth(setting(ConfigKey::PaperWidth));
    settings.cut = onOff(ConfigKey::Cutter, setting(ConfigKey::Cutter));
    settings.cashDrawer = onOff(ConfigKey::CashDrawer, setting(ConfigKey::CashDrawer));
    return settings;
}
