/*
 * Settles which database a tool opens; Config.ini is consulted just when takeDatabaseOption found
 * no option.
 */
#include "settings/tooldatabase.h"

#include "core/failure.h"
#include "settings/configkeys.h"

std::optional<QString> takeDatabaseOption(QStringList& arguments) {
    const QString option = QStringLiteral("--db");
    const qsizetype at = arguments.indexOf(option);
    if (at < 0)
        return std::nullopt;
    if (at + 1 >= arguments.size())
        throw Failure(option + QStringLiteral(" 后面缺少值"));
    const QString path = arguments.at(at + 1);
    // Option and value go together: "--db a.db x" leaves "x". A second --db would stay in the
    // arguments.
    arguments.remove(at, 2);
    return path;
}

QString toolDatabase(const std::optional<QString>& databaseOption, const QString& programFolder) {
    return databaseOption ? *databaseOption : readConfigWithoutWriting(ConfigKey::DatabasePath, programFolder);
}
