#include "store/sqlsupport.h"

#include "core/failure.h"
#include "store/engine.h"

#include <QLocale>
#include <QSqlError>

namespace sql {

void fail(const QString& what, const QSqlError& error) {
    throw Failure(QStringLiteral("数据库错误: ") + what + QStringLiteral("\n") + error.text());
}

void run(QSqlQuery& query, const QString& what) {
    if (!query.exec())
        fail(what, query.lastError());
}

void runText(const QSqlDatabase& db, const QString& text) {
    QSqlQuery query(db);
    if (!query.exec(text))
        fail(text, query.lastError());
}

QSqlDatabase connection(const QString& name) {
    return QSqlDatabase::database(name, false);
}

QSqlQuery prepared(const QSqlDatabase& db, const QString& text, Walk walk) {
    QSqlQuery query(db);
    query.setForwardOnly(walk == Walk::ForwardOnly);
    if (!query.prepare(text))
        fail(text, query.lastError());
    return query;
}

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

Transaction::Transaction(QSqlDatabase db, const QString& what, Begin begin) : m_db(std::move(db)), m_what(what) {
    if (begin == Begin::Deferred) {
        if (!m_db.transaction())
            fail(what, m_db.lastError());
        return;
    }
    QSqlQuery query(m_db);
    if (!query.exec(dialectOf(m_db).beginWrite))
        fail(what, query.lastError());
}

Transaction::~Transaction() {
    if (m_open)
        m_db.rollback();
}

void Transaction::commit() {
    if (!m_db.commit())
        fail(m_what, m_db.lastError());
    m_open = false;
}

} // namespace sql
