#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include "core/failure.h"

class QSqlError;

// Checked statements for the store's own files; nothing outside store/ includes this.
namespace sql {

// Throws the failure of a statement: the message names what it was for and gives the engine's
// one-line reason; the statement's text and the engine's whole message go to the log. A
// statement that names nothing is named by the store's operation it runs in.
[[noreturn]] void fail(const QString& what, const QSqlError& error, const QString& statement = {});
// Runs a prepared query; a failure names what it was for.
void run(QSqlQuery& query, const QString& what);
void runText(const QSqlDatabase& db, const QString& text, const QString& what = {});

// The store's connection of this name, open since Store::open.
QSqlDatabase connection(const QString& name);

// Whether a query's rows are walked once from the first, which lets the driver drop each
// row once it has been read.
enum class Walk { Any, ForwardOnly };
// A failed prepare reports the engine's reason ("no such table: 商品"); run unchecked, the
// statement would only fail later with a parameter count mismatch.
QSqlQuery prepared(const QSqlDatabase& db, const QString& text, Walk walk = Walk::Any, const QString& what = {});
// A statement prepared to be walked once, with the values bound in order.
QSqlQuery boundQuery(const QSqlDatabase& db, const QString& text, const QVariantList& values);
// A column value as a number: empty counts as 0, a text must read as a number.
double numberIn(const QVariant& value, const QString& column);

// The engine's reason for a failure in one line, as a message box shows it.
QString reasonOf(const QSqlError& error);

// A statement's failure, with what it was for (empty when the statement named nothing) and the
// engine's reason apart.
class StatementFailed : public Failure {
public:
    StatementFailed(const QString& what, const QString& reason, const QString& code = {});
    const QString& reason() const { return m_reason; }
    bool named() const { return m_named; }
    // The engine's code of the failure (PostgreSQL's SQLSTATE), empty when it gave none.
    const QString& code() const { return m_code; }

private:
    QString m_reason;
    bool m_named;
    QString m_code;
};

// The server gave up on a statement after the session's statement timeout; the connection stays.
class StatementTimedOut : public StatementFailed {
public:
    using StatementFailed::StatementFailed;
};

// A transaction that could not even be started: nothing of it reached the database.
class TransactionNotBegun : public StatementFailed {
public:
    using StatementFailed::StatementFailed;
};

// A transaction that rolls back unless committed, so that every failure path undoes it.
// Writing takes the write lock at the start (the engine's beginWrite); Deferred leaves the
// locks to the statements that follow, as a transaction that only reads wants.
class Transaction {
public:
    enum class Begin { Writing, Deferred };

    // Throws TransactionNotBegun when the transaction cannot be started.
    Transaction(QSqlDatabase db, const QString& what, Begin begin = Begin::Writing);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    QSqlDatabase m_db;
    QString m_what;
    bool m_open = true;
};

} // namespace sql
