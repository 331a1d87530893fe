#include "store/engine.h"

#include <QSqlDatabase>

namespace sql {

namespace {

// SQLite: an FTS5 table of every name's single characters and pairs of characters, so that a
// keyword of one or two characters finds its articles as a longer one does. Each n-gram is
// written as the hexadecimal of its text, lowered as LIKE folds (ASCII only), so that the
// built-in ascii tokenizer keeps it whole whatever characters it holds: the triggers are plain
// SQL that every SQLite connection runs (the sqlite3 shell, a restore, the companion tools),
// with no function or tokenizer of ours. Names longer than the positions table are marked
// "long" and always read (there are none in a shop).
QString gramsOf(const QString& name) {
    // The name is lowered once, not at each position: half the work of an import.
    return QStringLiteral("(SELECT group_concat(hex(substr(v, 位置, 1)) || ' ' || hex(substr(v, 位置, 2)), ' ') "
                          "FROM (SELECT lower(%1) AS v), 商品名位置 WHERE 位置 <= length(v)) || "
                          "CASE WHEN length(%1) > 1000 THEN ' long' ELSE '' END")
        .arg(name);
}

QStringList sqliteNameIndex() {
    return {
        QStringLiteral("CREATE TABLE 商品名位置 (位置 INTEGER PRIMARY KEY)"),
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                       "INSERT INTO 商品名位置 (位置) SELECT i FROM n"),
        QStringLiteral("CREATE VIRTUAL TABLE 商品名索引 USING fts5(字, content='', tokenize='ascii', detail='none')"),
        QStringLiteral("CREATE TRIGGER 商品名索引_加入 AFTER INSERT ON 商品 BEGIN "
                       "INSERT INTO 商品名索引 (rowid, 字) VALUES (new.rowid, %1); END")
            .arg(gramsOf(QStringLiteral("new.商品名"))),
        QStringLiteral("CREATE TRIGGER 商品名索引_删除 AFTER DELETE ON 商品 BEGIN "
                       "INSERT INTO 商品名索引 (商品名索引, rowid, 字) VALUES ('delete', old.rowid, %1); END")
            .arg(gramsOf(QStringLiteral("old.商品名"))),
        QStringLiteral("CREATE TRIGGER 商品名索引_修改 AFTER UPDATE ON 商品 BEGIN "
                       "INSERT INTO 商品名索引 (商品名索引, rowid, 字) VALUES ('delete', old.rowid, %1); "
                       "INSERT INTO 商品名索引 (rowid, 字) VALUES (new.rowid, %2); END")
            .arg(gramsOf(QStringLiteral("old.商品名")), gramsOf(QStringLiteral("new.商品名"))),
    };
}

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
    .returnLock = {},
    .shiftLock = {},
    .dayLock = {},
    .catalogueLock = {},
    .insertsIntoTwoTablesAtOnce = false,
    .tableNames = QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"),
    .autoNumberColumn = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"),
    .nameIndexSchema = sqliteNameIndex(),
    .countNameIndexParts =
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN ('商品名位置', '商品名索引', "
                       "'商品名索引_加入', '商品名索引_删除', '商品名索引_修改')"),
    .nameIndexParts = 5,
    .dropNameIndex = {QStringLiteral("DROP TRIGGER IF EXISTS 商品名索引_加入"),
                      QStringLiteral("DROP TRIGGER IF EXISTS 商品名索引_删除"),
                      QStringLiteral("DROP TRIGGER IF EXISTS 商品名索引_修改"),
                      QStringLiteral("DROP TABLE IF EXISTS 商品名索引"),
                      QStringLiteral("DROP TABLE IF EXISTS 商品名位置")},
    .fillNameIndex = QStringLiteral("INSERT INTO 商品名索引 (rowid, 字) SELECT rowid, %1 FROM 商品")
                         .arg(gramsOf(QStringLiteral("商品名"))),
    .nameIndexMatchesGrams = true,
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
    // One lock for every return: returns are few, and the lock covers both their numbering and
    // the check of what a sale still has to return.
    .returnLock = QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('退货单'))"),
    .shiftLock = QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('班次'))"),
    // A lock on the day alone: tills settling on other days, and every reader, go on.
    .dayLock = QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('业绩' || ?))"),
    .catalogueLock = QStringLiteral("LOCK TABLE 商品 IN EXCLUSIVE MODE"),
    .insertsIntoTwoTablesAtOnce = true,
    .tableNames = QStringLiteral("SELECT table_name FROM information_schema.tables "
                                 "WHERE table_schema = current_schema()"),
    .autoNumberColumn = QStringLiteral("INTEGER GENERATED ALWAYS AS IDENTITY PRIMARY KEY"),
    // PostgreSQL's own trigram index serves LIKE by itself, and the server keeps it.
    .nameIndexSchema = {QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"),
                        QStringLiteral("CREATE INDEX 商品_商品名 ON 商品 USING gin (商品名 gin_trgm_ops)")},
    .countNameIndexParts = QStringLiteral(
        "SELECT count(*) FROM pg_indexes WHERE schemaname = current_schema() AND indexname = '商品_商品名'"),
    .nameIndexParts = 1,
    .dropNameIndex = {QStringLiteral("DROP INDEX IF EXISTS 商品_商品名")},
    .fillNameIndex = {},
    .nameIndexMatchesGrams = false,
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
