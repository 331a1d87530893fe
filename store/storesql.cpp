/*
 * Runs SQL by two routes, Qt's query classes and SQLite's own C interface, and turns an error on
 * either into a Failure carrying a description and the database's message. A SqliteStatement works
 * on the handle of a SQLite connection, is stepped row by row, and has its columns read between
 * steps. Both routes share one rule for turning stored values into numbers.
 */
#include "store/storesql.h"

#include "core/failure.h"

#include <QLocale>
#include <QSqlDriver>

#include <sqlite3.h>

namespace storesql {

[[noreturn]] void fail(const QString& what, const QSqlError& error) {
    throw Failure(QStringLiteral("数据库错误: ") + what + QStringLiteral("\n") + error.text());
}

void run(QSqlQuery& query, const QString& what) {
    if (!query.exec())
        fail(what, query.lastError());
}

void runText(QSqlDatabase db, const QString& sql) {
    QSqlQuery query(db);
    if (!query.exec(sql))
        fail(sql, query.lastError());
}

double numberIn(const QVariant& value, const QString& column) {
    if (value.isNull())
        return 0;
    // Text is parsed in the C locale, so " 12.50 " gives 12.5 whatever the machine's regional
    // settings; null and blank text count as 0, other unreadable text throws.
    if (value.typeId() == QMetaType::QString) {
        QString text = value.toString().trimmed();
        if (text.isEmpty())
            return 0;
        bool ok = false;
        double number = QLocale::c().toDouble(text, &ok);
        if (!ok)
            throw Failure(QStringLiteral("数据库中的 ") + column + QStringLiteral(" 不是数值: ") + text);
        return number;
    }
    bool ok = false;
    double number = value.toDouble(&ok);
    if (!ok)
        throw Failure(QStringLiteral("数据库中的 ") + column + QStringLiteral(" 不是数值"));
    return number;
}

QSqlDatabase connection(const QString& name) {
    // False keeps Qt from opening a closed connection as a side effect of looking it up.
    return QSqlDatabase::database(name, false);
}

QSqlQuery preparedQuery(const QSqlDatabase& db, const QString& sql, Walk walk) {
    QSqlQuery query(db);
    // Qt wants the forward-only mode set before the query is prepared.
    query.setForwardOnly(walk == Walk::ForwardOnly);
    if (!query.prepare(sql))
        fail(sql, query.lastError());
    return query;
}

sqlite3* sqliteHandle(const QSqlDatabase& db) {
    // Holds only for a connection of Qt's SQLite driver, which keeps ownership of the handle.
    return *static_cast<sqlite3* const*>(db.driver()->handle().constData());
}

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql, const QString& what) : m_db(db), m_what(what) {
    if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
        fail();
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(m_statement);
}

bool SqliteStatement::step() {
    const int status = sqlite3_step(m_statement);
    if (status == SQLITE_ROW)
        return true;
    if (status != SQLITE_DONE)
        fail();
    return false;
}

void SqliteStatement::reset() {
    sqlite3_reset(m_statement);
}

void SqliteStatement::fail() const {
    throw Failure(QStringLiteral("数据库错误: ") + m_what + QStringLiteral("\n") +
                  QString::fromUtf8(sqlite3_errmsg(m_db)));
}

double SqliteStatement::number(int column, const QString& name) const {
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL:
        return 0;
    case SQLITE_TEXT:
        // sqlite3_column_double would read "12abc" as 12; numberIn throws instead.
        return numberIn(text(column), name);
    default:
        return sqlite3_column_double(m_statement, column);
    }
}

QString SqliteStatement::text(int column) const {
    // A NULL column has length 0 and gives a null string.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column)),
                             sqlite3_column_bytes(m_statement, column));
}

} // namespace storesql
