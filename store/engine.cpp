#include "store/engine.h"

#include <QSqlDatabase>

namespace sql {

namespace {

const Dialect sqlite{
    Engine::Sqlite,
    // The write lock is taken at the start: a transaction that reads first and writes later
    // is told "database is locked" at once when another connection is writing, since
    // waiting could deadlock; taken first, the lock waits out the busy timeout like any write.
    QStringLiteral("BEGIN IMMEDIATE"),
    QStringLiteral("REAL"),
    QString(),
    QString(),
    QString(),
    QString(),
    QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('销售单', '销售明细')"),
};

const Dialect postgres{
    Engine::Postgres,
    QStringLiteral("BEGIN"),
    QStringLiteral("DOUBLE PRECISION"),
    QStringLiteral("rowid BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "),
    // Other tills still read the journal; only its writers wait.
    QStringLiteral("LOCK TABLE 销售单 IN EXCLUSIVE MODE"),
    // A lock on the day alone: tills settling on other days, and every reader, go on.
    QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('业绩' || ?))"),
    QStringLiteral("LOCK TABLE 商品 IN EXCLUSIVE MODE"),
    QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema() "
                   "AND table_name IN ('销售单', '销售明细')"),
};

} // namespace

const Dialect& dialect(Engine engine) {
    return engine == Engine::Postgres ? postgres : sqlite;
}

Engine engineOf(const QSqlDatabase& db) {
    return db.driverName() == QStringLiteral("QPSQL") ? Engine::Postgres : Engine::Sqlite;
}

QString forEngine(const QString& definition, const Dialect& dialect) {
    return QString(definition)
        .replace(QStringLiteral("%1"), dialect.rowIdColumn)
        .replace(QStringLiteral("%2"), dialect.numberType);
}

} // namespace sql
