#pragma once

#include "core/amountdue.h"
#include "core/scalelabel.h"

#include <QStringList>

#include <QString>

#include <optional>

// The settings of Config.ini. To add one: an enumerator before Count and its row in the table
// of configkeys.cpp, in the same order.
enum class ConfigKey {
    DatabasePath,      // 数据库路径
    ShopName,          // 商店名称
    FooterNote,        // 附言
    Printer,           // 打印机
    PrinterEncoding,   // 打印机编码
    PaperWidth,        // 纸宽
    Cutter,            // 切纸
    CashDrawer,        // 钱箱
    Operator,          // 操作员
    ScaleLabels,       // 电子秤条码
    ScaleNumberPrefix, // 电子秤编号前缀
    Extensions,        // 扩展功能
    Tenders,           // 付款方式
    RoundOff,          // 抹零
    ReturnPeriod,      // 退货期限
    Count
};

// A default is a text, or the name of a file in the program folder.
enum class DefaultIs { Text, FileInProgramFolder };

// What reading an empty or missing key does: 数据库路径, 商店名称 and 附言 are written back with
// their default (see ReadIni); every other key is only read, so that a Config.ini without it
// stays byte for byte as it was.
enum class WhenEmpty { WriteDefault, LeaveFile };

// Where a setting stands and what it is when the file does not give it.
struct ConfigEntry {
    ConfigKey key;
    const char16_t* section;
    const char16_t* name;
    const char16_t* defaultValue;
    DefaultIs defaultIs;
    WhenEmpty whenEmpty;
};

const ConfigEntry& configEntry(ConfigKey key);

// The setting's default as the program uses it: a file's default becomes its path in the folder.
QString configDefault(ConfigKey key, const QString& folder);

// Reads the setting afresh from Config.ini in the program folder (see ReadIni).
QString readConfig(ConfigKey key, const QString& folder);

// The same reading with nothing ever written back, for the companion tools: they leave
// Config.ini as the till keeps it.
QString readConfigWithoutWriting(ConfigKey key, const QString& folder);

// An extension's key as readConfigWithoutWriting reads it, blanks trimmed. Throws Failure
// (refuseConfigValueBecause) for a value too long for Config.ini, which gives it cut.
QString readExtensionValue(ConfigKey key, const QString& folder);

// Throws Failure naming the key and a value it does not take, with the values it does:
// "Config.ini 设置有误: 纸宽=76 (可用: 80, 58)", or with the reason it is wrong.
[[noreturn]] void refuseConfigValue(ConfigKey key, const QString& value, const QString& allowed);
[[noreturn]] void refuseConfigValueBecause(ConfigKey key, const QString& value, const QString& reason);

// The shop extensions' keys. Without 扩展功能=1 the till is the plain one: no 收银 menu, no
// quantities typed with "*", no held sales, no scale labels, the receipt without its number,
// no named tenders, no discount and no 抹零.
struct ExtensionSettings {
    bool on = false;
    // The label scale's barcodes (settings/scalesettings.h), read only with the extensions on.
    ScaleLabels scaleLabels;
    // The named tenders of 付款方式 and the round-off of 抹零 (settings/paymentsettings.h),
    // read only with the extensions on.
    QStringList tenderNames;
    RoundOff roundOff = RoundOff::None;
    // 退货期限: a sale may be returned up to this many days after its day (0: on its day
    // only); none, no limit.
    std::optional<int> returnDays;
};

// Reads the extensions' keys of Config.ini in the program folder, never writing anything
// back; absent or empty keys give their defaults. With 扩展功能 off the other keys are not
// read at all. Throws Failure (refuseConfigValue) for a value a key does not take.
ExtensionSettings readExtensionSettings(const QString& folder);
