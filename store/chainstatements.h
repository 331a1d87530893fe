#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>

#include <memory>
#include <optional>

namespace sql {
class SqliteStatement;
}

// The chain's statements of a finished record, prepared once when the journal is opened: a
// settlement pays for no prepare.
struct ChainStatements {
    explicit ChainStatements(const QSqlDatabase& db);
    ~ChainStatements();

    QSqlDatabase db;
    // On the file through SQLite's own statements, on a server through Qt's.
    std::unique_ptr<sql::SqliteStatement> lastLinkOnFile;
    std::unique_ptr<sql::SqliteStatement> insertLinkOnFile;
    std::optional<QSqlQuery> lastLink;
    std::optional<QSqlQuery> insertLink;
};
