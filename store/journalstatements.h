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

    // withPayments: the sales carry their discount and round-off (the database has them).
    JournalStatements(const QSqlDatabase& db, bool withPayments);
    ~JournalStatements();
    // The statement that inserts this many lines (1 … linesPerStatement), prepared when first asked for.
    QSqlQuery& insertLines(int count);

    // The statement that takes the next number and inserts the sale under it with its first
    // count lines (1 … linesPerStatement), returning the number; where the engine allows it.
    QSqlQuery& insertSaleWithLines(int count);

    QSqlDatabase db;
    bool withPayments;
    // Takes the next number and inserts the sale under it in one statement, returning the number.
    QSqlQuery insertNumberedSale;
    QSqlQuery settlingFacts;
    QSqlQuery mark;
    // The held sales that wait on a sale being decided, taken off 挂单待定; prepared at the first
    // decision, where the database has the table.
    std::optional<QSqlQuery> unwaitHeldSales;
    std::array<std::optional<QSqlQuery>, linesPerStatement> insertLinesOf;
    // A sale and its lines by number, read back for the journal's chain in the transaction that
    // finishes it; on the file through SQLite's own statements. Prepared when first asked for.
    std::unique_ptr<sql::SqliteStatement> saleOnFile;
    std::unique_ptr<sql::SqliteStatement> linesOnFile;
    std::unique_ptr<sql::SqliteStatement> tendersOnFile;
    std::optional<QSqlQuery> saleOnServer;
    std::optional<QSqlQuery> linesOnServer;
    std::optional<QSqlQuery> tendersOnServer;
    std::array<std::optional<QSqlQuery>, linesPerStatement> insertSaleWithLinesOf;
};
