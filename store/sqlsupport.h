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
// one-line reason; the statement's text and the engine's whole message go to the log.
[[noreturn]] void fail(const QString& what, const QSqlError& error, const QString& statement = {});
// Runs a prepared query; a failure names what it was for.
void run(QSqlQuery& query, const QString& what);
void runText(const QSqlDatabase& db, const QString& text, const QString& what);
QSqlQuery prepared(const QSqlDatabase& db, const QString& text, const QString& what);
// A column value as a number: empty counts as 0, a text must read as a number.
double numberIn(const QVariant& value, const QString& column);

// The engine's reason for a failure in one line, as a message box shows it.
QString reasonOf(const QSqlError& error);

// The server gave up on a statement after the session's statement timeout; the connection stays.
class StatementTimedOut : public Failure {
public:
    using Failure::Failure;
};

// A transaction that could not even be started: nothing of it reached the database.
class TransactionNotBegun : public Failure {
public:
    using Failure::Failure;
};

// A transaction that rolls back unless committed, so that every failure path undoes it.
class Transaction {
public:
    // Throws TransactionNotBegun when the transaction cannot be started.
    Transaction(QSqlDatabase db, const QString& what);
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
