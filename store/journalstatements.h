#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>

#include <array>
#include <memory>
#include <optional>

namespace sql {
class SqliteStatement;
}

// The journal's statements of a settlement, prepared once when the journal is opened, so
// that a sale of many lines pays for no prepare.
struct JournalStatements {
    // A sale's lines go in by statements of up to this many rows each.
    static constexpr int linesPerStatement = 20;

    explicit JournalStatements(const QSqlDatabase& db);
    ~JournalStatements();
    // The statement that inserts this many lines (1 … linesPerStatement), prepared when first asked for.
    QSqlQuery& insertLines(int count);

    // The statement that takes the next number and inserts the sale under it with its first
    // count lines (1 … linesPerStatement), returning the number; where the engine allows it.
    QSqlQuery& insertSaleWithLines(int count);

    QSqlDatabase db;
    // Takes the next number and inserts the sale under it in one statement, returning the number.
    QSqlQuery insertNumberedSale;
    QSqlQuery settlingFacts;
    QSqlQuery mark;
    std::array<std::optional<QSqlQuery>, linesPerStatement> insertLinesOf;
    // A sale and its lines by number, read back for the journal's chain in the transaction that
    // finishes it; on the file through SQLite's own statements. Prepared when first asked for.
    std::unique_ptr<sql::SqliteStatement> saleOnFile;
    std::unique_ptr<sql::SqliteStatement> linesOnFile;
    std::optional<QSqlQuery> saleOnServer;
    std::optional<QSqlQuery> linesOnServer;
    std::array<std::optional<QSqlQuery>, linesPerStatement> insertSaleWithLinesOf;
};
