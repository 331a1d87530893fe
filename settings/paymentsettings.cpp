/*
 * Turns the Config.ini texts for the named tenders and the round-off into checked values; a text
 * that breaks a rule throws Failure, so no partial result is returned.
 */
#include "settings/paymentsettings.h"

#include "settings/configkeys.h"

#include <QRegularExpression>

QStringList readTenderNames(const QString& folder) {
    const QString value = readExtensionValue(ConfigKey::Tenders, folder);
    if (value.isEmpty())
        return {};
    QStringList names;
    // A name is what a 销售付款 row keeps as its tender: one name, one tender.
    QStringList taken{QStringLiteral("现金"), QStringLiteral("支票"), QStringLiteral("刷卡")};
    // Either comma separates, and split keeps empty parts, so "A,,B" or a trailing comma reaches
    // the check below and is refused.
    for (const QString& part : value.split(QRegularExpression(QStringLiteral("[,，]")))) {
        const QString name = part.trimmed();
        if (name.isEmpty())
            refuseConfigValueBecause(ConfigKey::Tenders, value, QStringLiteral("付款方式的名称不能为空"));
        // Catches 现金 as well as a name given twice, since the list starts with the fixed tenders.
        if (taken.contains(name))
            refuseConfigValueBecause(ConfigKey::Tenders, value, QStringLiteral("重复的付款方式: ") + name);
        taken.append(name);
        names.append(name);
    }
    if (names.size() > mostNamedTenders)
        refuseConfigValueBecause(
            ConfigKey::Tenders, value,
            QStringLiteral("最多 %1 种付款方式, 这里有 %2 种").arg(mostNamedTenders).arg(names.size()));
    return names;
}

RoundOff readRoundOff(const QString& folder) {
    const QString value = readExtensionValue(ConfigKey::RoundOff, folder);
    if (value.isEmpty() || value == QStringLiteral("0"))
        return RoundOff::None;
    if (value == QStringLiteral("角"))
        return RoundOff::ToJiao;
    if (value == QStringLiteral("元"))
        return RoundOff::ToYuan;
    // Never returns, so the function needs no value here.
    refuseConfigValue(ConfigKey::RoundOff, value, QStringLiteral("0, 角, 元"));
}
