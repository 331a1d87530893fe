/*
 * Runs prepared statements directly on the SQLite handle beneath a Qt connection and turns errors
 * from preparing, binding and stepping into Failure. A statement is bound, stepped until it
 * returns false with its columns read after each true, then reset before the next run. QtRows
 * offers the same column readers over a QSqlQuery.
 */
#include "store/sqlitestatement.h"

#include "core/failure.h"
#include "store/sqlsupport.h"

#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

namespace sql {

sqlite3* sqliteHandle(const QSqlDatabase& db) {
    return *static_cast<sqlite3* const*>(db.driver()->handle().constData());
}

// If preparing fails, SQLite leaves the statement null, so nothing leaks although the destructor
// does not run.
SqliteStatement::SqliteStatement(sqlite3* db, const char* text, const QString& what) : m_db(db), m_what(what) {
    if (sqlite3_prepare_v2(db, text, -1, &m_statement, nullptr) != SQLITE_OK)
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

void SqliteStatement::bindText(int position, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is gone by the time the statement
    // runs.
    if (sqlite3_bind_text(m_statement, position, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail();
}

void SqliteStatement::bind(int position, const QVariant& value) {
    if (value.typeId() == QMetaType::QString) {
        bindText(position, value.toString());
    } else if (sqlite3_bind_int64(m_statement, position, value.toLongLong()) != SQLITE_OK) {
        fail();
    }
}

void SqliteStatement::reset() {
    // The bindings survive a reset. Its status is ignored because it repeats the last step's
    // error, which step() has already thrown.
    sqlite3_reset(m_statement);
}

// Must directly follow the failing call, since a later call on the connection can replace the
// message.
void SqliteStatement::fail() const {
    throw Failure(QStringLiteral("数据库错误: ") + m_what + QStringLiteral("\n") +
                  QString::fromUtf8(sqlite3_errmsg(m_db)));
}

double SqliteStatement::number(int column, const QString& name) const {
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL:
        return 0;
    case SQLITE_TEXT:
        return numberIn(text(column), name);
    default:
        return sqlite3_column_double(m_statement, column);
    }
}

qint64 SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

QString SqliteStatement::text(int column) const {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column)),
                             sqlite3_column_bytes(m_statement, column));
}

double QtRows::number(int column, const QString& name) const {
    return numberIn(m_query.value(column), name);
}

QString QtRows::text(int column) const {
    return m_query.value(column).toString();
}

qint64 QtRows::integer(int column) const {
    return m_query.value(column).toLongLong();
}

} // namespace sql
