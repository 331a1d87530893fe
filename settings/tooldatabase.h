#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The shop database a companion tool works on: the one --db names on its command line, or
// else 数据库路径 of Config.ini in its program folder, read without writing anything back.

// Takes "--db PATH" out of the arguments and returns PATH as given; nothing when they hold no
// --db. Throws Failure when --db is the last argument.
std::optional<QString> takeDatabaseOption(QStringList& arguments);

// The path --db gave, else the one Config.ini in the program folder names.
QString toolDatabase(const std::optional<QString>& databaseOption, const QString& programFolder);
