#pragma once

#include <QString>
#include <QStringList>

class QSqlDatabase;

// Where SQLite and PostgreSQL differ, said once; the store's statements are otherwise the same
// on both. Nothing outside store/ includes this.
namespace sql {

enum class Engine { Sqlite, Postgres };

struct Dialect {
    Engine engine;
    // Starts a transaction that will write.
    QString beginWrite;
    // The column type of numbers kept in double precision.
    QString numberType;
    // The row identity the statements call rowid: SQLite's own, a column of its own on a server.
    QString rowIdColumn;
    // Added to the columns of an index that finds the first row with a value: SQLite's
    // indexes hold the rowid in order already; without it a server walks the whole table
    // in row order to find the first match.
    QString rowIdInIndex;
    // Run first in a sale's numbering transaction, so that two tills never take the same
    // number; empty where the write transaction already excludes every other writer.
    QString saleNumberLock;
    // Run first in a return's transaction, so that two tills never take the same return number
    // nor give back the same line twice; empty where the write transaction already excludes
    // every other writer.
    QString returnLock;
    // Run first in a shift's or a cash movement's transaction: their numbering, and the one open
    // shift of an operator; empty where the write transaction already excludes every other writer.
    QString shiftLock;
    // Run with the day key bound before a day's takings are added, so that the day's row is
    // created once; empty where the write transaction already excludes every other writer.
    QString dayLock;
    // Run first in an import's transaction: no till adds an article between the import's
    // lookup and its commit; empty where the write transaction already excludes other writers.
    QString catalogueLock;
    // True where one statement may insert into two tables (a data-modifying WITH): a sale and
    // its first lines then go to the server in one round trip while the numbering is locked.
    bool insertsIntoTwoTablesAtOnce;
    // The names of the tables in the database.
    QString tableNames;
    // A column numbering its rows 1, 2, 3 … as they are inserted, never reusing the number of
    // a deleted row, and the table's primary key.
    QString autoNumberColumn;
    // The index of the goods names that the search by keywords reads. Its parts, made in
    // one transaction; a count of those present, of nameIndexParts when it is whole; the
    // statements that take it away again (for a part of one found alone).
    QStringList nameIndexSchema;
    QString countNameIndexParts;
    int nameIndexParts;
    QStringList dropNameIndex;
    // Indexes the articles already in the table; empty where making the index does that.
    QString fillNameIndex;
    // True where the search must name the index's n-grams of the keywords (MATCH); false where
    // the engine finds the index for a LIKE by itself.
    bool nameIndexMatchesGrams;
    // True where the connection goes over a socket to a server, which can restart or be cut
    // off: it is then watched, bounded and opened again (store/connection.cpp).
    bool connectionCanBeLost;
    // Run with the statement timeout and the idle-in-transaction timeout bound (milliseconds, as
    // text) and "on" or "off" for read-only, each time the connection is opened; empty where the
    // engine has no such settings.
    QString sessionSettings;
};

const Dialect& dialect(Engine engine);
Engine engineOf(const QSqlDatabase& db);
inline const Dialect& dialectOf(const QSqlDatabase& db) {
    return dialect(engineOf(db));
}

// The table definitions with the engine's row identity and number type filled in: the
// texts hold %1 where the row identity column goes, %2 for each number column, %3 where
// an index takes the row identity and %4 for the type of a numbering column.
QString forEngine(const QString& definition, const Dialect& dialect);

} // namespace sql
