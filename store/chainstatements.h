#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>

// The chain's statements of a finished record, prepared once when the journal is opened: a
// settlement pays for no prepare.
struct ChainStatements {
    explicit ChainStatements(const QSqlDatabase& db);

    QSqlDatabase db;
    QSqlQuery lastLink;
    QSqlQuery insertLink;
};
