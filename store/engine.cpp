#include "store/engine.h"

#include <QSqlDatabase>

namespace sql {

namespace {

const Dialect sqlite{
    .engine = Engine::Sqlite,
    // The write lock is taken at the start: a transaction that reads first and writes later
    // is told "database is locked" at once when another connection is writing, since
    // waiting could deadlock; taken first, the lock waits out the busy timeout like any write.
    .beginWrite = QStringLiteral("BEGIN IMMEDIATE"),
    .numberType = QStringLiteral("REAL"),
    .rowIdColumn = {},
    .rowIdInIndex = {},
    .saleNumberLock = {},
    .dayLock = {},
    .catalogueLock = {},
    .insertsIntoTwoTablesAtOnce = false,
    .tableNames = QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"),
    .autoNumberColumn = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"),
    .connectionCanBeLost = false,
    .sessionSettings = {},
};

const Dialect postgres{
    .engine = Engine::Postgres,
    .beginWrite = QStringLiteral("BEGIN"),
    .numberType = QStringLiteral("DOUBLE PRECISION"),
    .rowIdColumn = QStringLiteral("rowid BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "),
    .rowIdInIndex = QStringLiteral(", rowid"),
    // A lock on the numbering alone: other tills' settlements and every reader go on.
    .saleNumberLock = QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('销售单'))"),
    // A lock on the day alone: tills settling on other days, and every reader, go on.
    .dayLock = QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('业绩' || ?))"),
    .catalogueLock = QStringLiteral("LOCK TABLE 商品 IN EXCLUSIVE MODE"),
    .insertsIntoTwoTablesAtOnce = true,
    .tableNames = QStringLiteral("SELECT table_name FROM information_schema.tables "
                                 "WHERE table_schema = current_schema()"),
    .autoNumberColumn = QStringLiteral("INTEGER GENERATED ALWAYS AS IDENTITY PRIMARY KEY"),
    .connectionCanBeLost = true,
    // A session that sits inside a transaction for longer (a till that vanished between two
    // statements of a settlement) is ended by the server, so that its locks on the day's takings
    // and the numbering do not outlive it.
    .sessionSettings = QStringLiteral("SELECT set_config('statement_timeout', ?, false), "
                                      "set_config('idle_in_transaction_session_timeout', ?, false), "
                                      "set_config('default_transaction_read_only', ?, false)"),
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
        .replace(QStringLiteral("%2"), dialect.numberType)
        .replace(QStringLiteral("%3"), dialect.rowIdInIndex)
        .replace(QStringLiteral("%4"), dialect.autoNumberColumn);
}

} // namespace sql
