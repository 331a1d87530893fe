#pragma once

// SQLite's own statements on the handle of a store connection, for the catalogue-wide work
// of the goods tool, where Qt's per-row work would cost as much as SQLite's. Only the files
// of store/ include this; the store's header shows none of it.

#include "store/sqlsupport.h"
#include "store/store.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <QString>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sql {

sqlite3* sqliteHandle(const QSqlDatabase& db);

class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const char* text, const QString& what);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    sqlite3_stmt* get() const { return m_statement; }
    // One run of the statement, reset when it ends however it ends, so that no read
    // transaction stays open behind it.
    class Run {
    public:
        explicit Run(SqliteStatement& statement) : m_statement(statement) {}
        ~Run() { m_statement.reset(); }
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;

    private:
        SqliteStatement& m_statement;
    };
    // Binds a text to the parameter at this position (from 1).
    void bindText(int position, const QString& text);
    // Binds a text or a whole number to the parameter at this position (from 1).
    void bind(int position, const QVariant& value);
    // True for a row, false at the end; throws Failure for an error.
    bool step();
    void reset();
    [[noreturn]] void fail() const;
    // A column as a number, as numberIn reads it, and as a text.
    double number(int column, const QString& name) const;
    QString text(int column) const;
    qint64 integer(int column) const;

private:
    sqlite3* m_db;
    QString m_what;
    sqlite3_stmt* m_statement = nullptr;
};

// The same reading of a row's columns through Qt's query that has been run, for a server,
// so that one reader of rows serves both engines.
class QtRows {
public:
    explicit QtRows(QSqlQuery& query) : m_query(query) {}
    bool step() { return m_query.next(); }
    double number(int column, const QString& name) const;
    QString text(int column) const;
    qint64 integer(int column) const;

private:
    QSqlQuery& m_query;
};

// The page cache raised for an import on a file, and given its size back when the import
// ends, committed or not.
class ImportCache {
public:
    explicit ImportCache(QSqlDatabase db);
    ~ImportCache();
    ImportCache(const ImportCache&) = delete;
    ImportCache& operator=(const ImportCache&) = delete;

private:
    QSqlDatabase m_db;
    int m_previous = 0;
    bool m_raised = false;
};

} // namespace sql

// An open import: its write transaction and the statements prepared once for all its rows.
// The insert runs on SQLite's own handle: at a million rows, Qt's per-statement work would
// cost as much as the insert itself. The members stand in the order they are made and go in
// the opposite one: the statements first, then the transaction (rolled back unless
// committed), then the cache's size.
struct Store::ImportStatements {
    explicit ImportStatements(const QSqlDatabase& db);
    // Writes the articles kept for the next statement, if any; throws Failure.
    void addKept();
    // The statements let go before the commit.
    void dropStatements();

    sql::ImportCache cache;
    sql::Transaction transaction;

    // On the file the articles go in rowsPerAdd at a time: each statement that writes the
    // index of the names flushes what the index holds in memory, and a statement per
    // article made the import several times slower than the index itself. 3,000 parameters
    // are well within SQLite's limit (32,766 since 3.32).
    static constexpr int rowsPerAdd = 1000;
    // SQLite's own statements, for rowsPerAdd articles and for one; on a server the insert
    // goes through Qt.
    std::unique_ptr<sql::SqliteStatement> addMany;
    std::unique_ptr<sql::SqliteStatement> add;
    // The articles not yet written, with their names as the statements bind them.
    std::vector<std::pair<Article, QByteArray>> kept;
    QSqlQuery addOnServer;
    QSqlQuery replace;
};
