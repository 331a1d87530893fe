/*
 * Runs Qt SQL for the store and turns a failed statement into a log entry followed by a typed
 * exception. run, runText and prepared hand their errors to fail, which logs first and then
 * throws. A Transaction begins in its constructor and rolls back in its destructor unless commit
 * succeeded, so an exception midway undoes the work. numberIn stands apart: it reads column values
 * and throws a plain Failure without logging.
 */
#include "store/sqlsupport.h"

#include "core/failure.h"
#include "core/programlog.h"
#include "store/engine.h"

#include <QLocale>
#include <QSqlError>

namespace sql {

namespace {

void logFailure(const QString& what, const QSqlError& error, const QString& statement) {
    qCWarning(databaseLog).noquote() << QStringLiteral("数据库语句失败:") << what << error.text()
                                     << (statement.isEmpty() ? QString() : QStringLiteral("\n语句: ") + statement);
}

} // namespace

StatementFailed::StatementFailed(const QString& what, const QString& reason, const QString& code)
    : Failure(QStringLiteral("数据库错误: ") + (what.isEmpty() ? QStringLiteral("执行数据库语句") : what) +
              QStringLiteral("\n") + reason),
      m_reason(reason), m_named(!what.isEmpty()), m_code(code) {}

QString reasonOf(const QSqlError& error) {
    // libpq's message runs over several lines ("ERROR:  …", "LINE 1: …", the SQLSTATE); its
    // first line says what went wrong. SQLite's is one line already.
    if (!error.driverText().startsWith(QStringLiteral("QPSQL")))
        return error.text();
    QString reason = error.databaseText().section(u'\n', 0, 0);
    for (const auto& severity : {QStringLiteral("ERROR:  "), QStringLiteral("FATAL:  ")})
        if (reason.startsWith(severity))
            reason.remove(0, severity.size());
    reason = reason.trimmed();
    return reason.isEmpty() ? error.driverText() : reason;
}

void fail(const QString& what, const QSqlError& error, const QString& statement) {
    logFailure(what, error, statement);
    // PostgreSQL's query_canceled, which its statement_timeout raises.
    if (error.nativeErrorCode() == QStringLiteral("57014"))
        throw StatementTimedOut(what, reasonOf(error), error.nativeErrorCode());
    throw StatementFailed(what, reasonOf(error), error.nativeErrorCode());
}

void run(QSqlQuery& query, const QString& what) {
    if (!query.exec())
        fail(what, query.lastError(), query.lastQuery());
}

void runText(const QSqlDatabase& db, const QString& text, const QString& what) {
    QSqlQuery query(db);
    if (!query.exec(text))
        fail(what, query.lastError(), text);
}

QSqlDatabase connection(const QString& name) {
    // The false keeps Qt from opening a closed connection here, so the caller may get one that is
    // not open.
    return QSqlDatabase::database(name, false);
}

QSqlQuery prepared(const QSqlDatabase& db, const QString& text, Walk walk, const QString& what) {
    QSqlQuery query(db);
    // Has to be set before the query runs; forward-only spares the driver caching rows, but the
    // caller cannot step back.
    query.setForwardOnly(walk == Walk::ForwardOnly);
    if (!query.prepare(text))
        fail(what, query.lastError(), text);
    return query;
}

// Values bind by position from 0, unlike SqliteStatement's from 1, and the query comes back bound
// but not yet run.
QSqlQuery boundQuery(const QSqlDatabase& db, const QString& text, const QVariantList& values) {
    QSqlQuery query = prepared(db, text, Walk::ForwardOnly);
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindValue(int(i), values.at(i));
    return query;
}

// NULL and blank text count as 0, " 12.50 " reads as 12.5 whatever the system's locale, and "abc"
// throws with the column's name.
double numberIn(const QVariant& value, const QString& column) {
    if (value.isNull())
        return 0;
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

// When the begin fails the constructor throws, so the destructor does not run and no rollback is
// sent for a transaction that never opened.
Transaction::Transaction(QSqlDatabase db, const QString& what, Begin begin) : m_db(std::move(db)), m_what(what) {
    if (begin == Begin::Deferred) {
        if (!m_db.transaction()) {
            logFailure(what, m_db.lastError(), QStringLiteral("BEGIN"));
            throw TransactionNotBegun(what, reasonOf(m_db.lastError()), m_db.lastError().nativeErrorCode());
        }
        return;
    }
    QSqlQuery query(m_db);
    const QString& text = dialectOf(m_db).beginWrite;
    if (!query.exec(text)) {
        logFailure(what, query.lastError(), text);
        throw TransactionNotBegun(what, reasonOf(query.lastError()), query.lastError().nativeErrorCode());
    }
}

Transaction::~Transaction() {
    if (m_open)
        m_db.rollback();
}

void Transaction::commit() {
    // A failed commit throws with m_open still set, so the destructor rolls back.
    if (!m_db.commit())
        fail(m_what, m_db.lastError(), QStringLiteral("COMMIT"));
    m_open = false;
}

} // namespace sql
