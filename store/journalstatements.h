#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>

// The journal's statements of a settlement, prepared once when the journal is opened, so
// that a sale of many lines pays for no prepare.
struct JournalStatements {
    explicit JournalStatements(const QSqlDatabase& db);

    QSqlQuery nextNumber;
    QSqlQuery insertSale;
    QSqlQuery insertLine;
    QSqlQuery settlingFacts;
    QSqlQuery mark;
};
