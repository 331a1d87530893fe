#include "settings/configkeys.h"

#include "core/failure.h"
#include "settings/gbk.h"
#include "settings/paymentsettings.h"
#include "settings/readini.h"
#include "settings/scalesettings.h"

#include <array>

namespace {

constexpr auto systemSection = u"系统设置";

constexpr std::array<ConfigEntry, std::size_t(ConfigKey::Count)> configKeys{{
    {ConfigKey::DatabasePath, systemSection, u"数据库路径", u"数据库.mdb", DefaultIs::FileInProgramFolder,
     WhenEmpty::WriteDefault},
    {ConfigKey::ShopName, systemSection, u"商店名称", u"", DefaultIs::Text, WhenEmpty::WriteDefault},
    {ConfigKey::FooterNote, systemSection, u"附言", u"", DefaultIs::Text, WhenEmpty::WriteDefault},
    // The receipt printer (printing/printersettings.h): empty is the system's default printer.
    {ConfigKey::Printer, systemSection, u"打印机", u"", DefaultIs::Text, WhenEmpty::LeaveFile},
    {ConfigKey::PrinterEncoding, systemSection, u"打印机编码", u"GB18030", DefaultIs::Text, WhenEmpty::LeaveFile},
    {ConfigKey::PaperWidth, systemSection, u"纸宽", u"80", DefaultIs::Text, WhenEmpty::LeaveFile},
    {ConfigKey::Cutter, systemSection, u"切纸", u"1", DefaultIs::Text, WhenEmpty::LeaveFile},
    {ConfigKey::CashDrawer, systemSection, u"钱箱", u"0", DefaultIs::Text, WhenEmpty::LeaveFile},
    // The till's operator: tills sharing a database on a server each need one of their own.
    {ConfigKey::Operator, systemSection, u"操作员", u"Default", DefaultIs::Text, WhenEmpty::LeaveFile},
    // The label scale's barcodes (settings/scalesettings.h): empty, no weighed goods.
    {ConfigKey::ScaleLabels, systemSection, u"电子秤条码", u"", DefaultIs::Text, WhenEmpty::LeaveFile},
    {ConfigKey::ScaleNumberPrefix, systemSection, u"电子秤编号前缀", u"", DefaultIs::Text, WhenEmpty::LeaveFile},
    // The shop extensions: 1 switches them on.
    {ConfigKey::Extensions, systemSection, u"扩展功能", u"0", DefaultIs::Text, WhenEmpty::LeaveFile},
    // The named tenders beside cash, cheque and card (settings/paymentsettings.h): empty, none.
    {ConfigKey::Tenders, systemSection, u"付款方式", u"", DefaultIs::Text, WhenEmpty::LeaveFile},
    {ConfigKey::RoundOff, systemSection, u"抹零", u"0", DefaultIs::Text, WhenEmpty::LeaveFile},
    // Returns: the days after a sale's day within which it may be returned; empty, no limit.
    {ConfigKey::ReturnPeriod, systemSection, u"退货期限", u"", DefaultIs::Text, WhenEmpty::LeaveFile},
}};

// Config.ini gives at most this many bytes of a value; a longer one arrives cut, which could
// leave a value that still reads but no longer says what the shop wrote.
constexpr qsizetype longestValue = 143;

constexpr bool inEnumOrder() {
    for (std::size_t i = 0; i < configKeys.size(); ++i) {
        if (configKeys[i].key != ConfigKey(i))
            return false;
    }
    return true;
}
static_assert(inEnumOrder(), "the rows of configKeys follow the order of ConfigKey");

} // namespace

const ConfigEntry& configEntry(ConfigKey key) {
    return configKeys.at(std::size_t(key));
}

QString configDefault(ConfigKey key, const QString& folder) {
    const ConfigEntry& entry = configEntry(key);
    const QString value = QString::fromUtf16(entry.defaultValue);
    return entry.defaultIs == DefaultIs::FileInProgramFolder ? folder + u'/' + value : value;
}

QString readConfig(ConfigKey key, const QString& folder) {
    const ConfigEntry& entry = configEntry(key);
    const QString section = QString::fromUtf16(entry.section);
    const QString name = QString::fromUtf16(entry.name);
    const QString defaultValue = configDefault(key, folder);
    return entry.whenEmpty == WhenEmpty::WriteDefault ? ReadIni(folder, section, name, defaultValue)
                                                      : readIniWithoutWriting(folder, section, name, defaultValue);
}

QString readConfigWithoutWriting(ConfigKey key, const QString& folder) {
    const ConfigEntry& entry = configEntry(key);
    return readIniWithoutWriting(folder, QString::fromUtf16(entry.section), QString::fromUtf16(entry.name),
                                 configDefault(key, folder));
}

QString readExtensionValue(ConfigKey key, const QString& folder) {
    const QString value = readConfigWithoutWriting(key, folder).trimmed();
    if (toGbk(value).size() >= longestValue)
        refuseConfigValueBecause(key, value,
                                 QStringLiteral("太长: Config.ini 的值最多读 %1 字节").arg(longestValue - 1));
    return value;
}

void refuseConfigValue(ConfigKey key, const QString& value, const QString& allowed) {
    refuseConfigValueBecause(key, value, QStringLiteral("可用: ") + allowed);
}

void refuseConfigValueBecause(ConfigKey key, const QString& value, const QString& reason) {
    throw Failure(QStringLiteral("Config.ini 设置有误: ") + QString::fromUtf16(configEntry(key).name) + u'=' + value +
                  QStringLiteral(" (") + reason + u')');
}

namespace {

// 退货期限: whole days, from 0; empty, no limit.
std::optional<int> readReturnDays(const QString& folder) {
    const QString days = readConfig(ConfigKey::ReturnPeriod, folder).trimmed();
    if (days.isEmpty())
        return std::nullopt;
    bool digits = days.size() <= 5;
    for (QChar c : days)
        digits = digits && c >= u'0' && c <= u'9';
    if (!digits)
        refuseConfigValue(ConfigKey::ReturnPeriod, days, QStringLiteral("天数, 例如 7; 不填为不限"));
    return days.toInt();
}

} // namespace

ExtensionSettings readExtensionSettings(const QString& folder) {
    ExtensionSettings settings;
    const QString on = readConfig(ConfigKey::Extensions, folder).trimmed();
    if (on != QStringLiteral("0") && on != QStringLiteral("1"))
        refuseConfigValue(ConfigKey::Extensions, on, QStringLiteral("0, 1"));
    settings.on = on == QStringLiteral("1");
    if (settings.on) {
        settings.scaleLabels = readScaleLabels(folder);
        settings.tenderNames = readTenderNames(folder);
        settings.roundOff = readRoundOff(folder);
        settings.returnDays = readReturnDays(folder);
    }
    return settings;
}
