#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

class QSqlError;

// Checked statements for the store's own files; nothing outside store/ includes this.
namespace sql {

[[noreturn]] void fail(const QString& what, const QSqlError& error);
// Runs a prepared query; a failure names what it was for.
void run(QSqlQuery& query, const QString& what);
void runText(const QSqlDatabase& db, const QString& text);

// The store's connection of this name, open since Store::open.
QSqlDatabase connection(const QString& name);

// Whether a query's rows are walked once from the first, which lets the driver drop each
// row once it has been read.
enum class Walk { Any, ForwardOnly };
// A failed prepare reports the engine's reason ("no such table: 商品"); run unchecked, the
// statement would only fail later with a parameter count mismatch.
QSqlQuery prepared(const QSqlDatabase& db, const QString& text, Walk walk = Walk::Any);
// A column value as a number: empty counts as 0, a text must read as a number.
double numberIn(const QVariant& value, const QString& column);

// A transaction that rolls back unless committed, so that every failure path undoes it.
// Writing takes the write lock at the start (the engine's beginWrite); Deferred leaves the
// locks to the statements that follow, as a transaction that only reads wants.
class Transaction {
public:
    enum class Begin { Writing, Deferred };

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
