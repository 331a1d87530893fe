#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>

#include <array>
#include <optional>

// The journal's statements of a settlement, prepared once when the journal is opened, so
// that a sale of many lines pays for no prepare.
struct JournalStatements {
    // A sale's lines go in by statements of up to this many rows each.
    static constexpr int linesPerStatement = 20;

    // withPayments: the sales carry their discount and round-off (the database has them).
    JournalStatements(const QSqlDatabase& db, bool withPayments);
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
    std::array<std::optional<QSqlQuery>, linesPerStatement> insertSaleWithLinesOf;
};
