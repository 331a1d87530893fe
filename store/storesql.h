#pragma once

// What the store's source files share: checked statements and column reading. Only the
// files of store/ include it; the store's header shows none of it.

#include "store/store.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace storesql {

[[noreturn]] void fail(const QString& what, const QSqlError& error);
void run(QSqlQuery& query, const QString& what);
void runText(QSqlDatabase db, const QString& sql);
// A column value as a number: empty counts as 0, a text must read as a number.
double numberIn(const QVariant& value, const QString& column);
QSqlDatabase connection(const QString& name);

enum class Walk { Any, ForwardOnly };
// A failed prepare reports the engine's reason ("no such table: 商品"); run unchecked, the
// statement would only fail later with a parameter count mismatch.
QSqlQuery preparedQuery(const QSqlDatabase& db, const QString& sql, Walk walk = Walk::Any);

sqlite3* sqliteHandle(const QSqlDatabase& db);

// A statement on SQLite's own handle of a connection, for the catalogue-wide work where
// Qt's per-row work would cost as much as SQLite's.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const char* sql, const QString& what);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    sqlite3_stmt* get() const { return m_statement; }
    // True for a row, false at the end; throws Failure for an error.
    bool step();
    void reset();
    [[noreturn]] void fail() const;
    // A column as a number, as numberIn reads it, and as a text.
    double number(int column, const QString& name) const;
    QString text(int column) const;

private:
    sqlite3* m_db;
    QString m_what;
    sqlite3_stmt* m_statement = nullptr;
};

} // namespace storesql

// The statements of an open import, prepared once for all its rows. The insert runs on
// SQLite's own handle: at a million rows, Qt's per-statement work would cost as much as
// the insert itself.
struct Store::ImportStatements {
    explicit ImportStatements(const QSqlDatabase& db);

    storesql::SqliteStatement add;
    QSqlQuery replace;
    int previousCache = 0;
};
