/*
 * Finds out which optional table sets a database holds and creates those it has no trace of.
 * openAddedTables goes through the sets in the order of the enum and gives each a state: Present,
 * Off or Added. It carries one set of table names along, so that a set can build on tables an
 * earlier one is about to make. The missing sets are then created in one transaction after
 * keepCopy has run, and a Failure on the way leaves them Off.
 */
#include "store/addedtables.h"

#include "core/failure.h"
#include "store/chainschema.h"
#include "store/engine.h"
#include "store/heldsalesschema.h"
#include "store/journalschema.h"
#include "store/paymentsschema.h"
#include "store/returnsschema.h"
#include "store/shiftsschema.h"
#include "store/sqlsupport.h"
#include "store/weighedlines.h"

#include <QSet>
#include <QSqlQuery>

namespace sql {

namespace {

// LIMIT 0 fetches no rows, but the statement still fails when the table or one of the columns is
// missing. That failure is the answer here, so it is returned and not thrown.
bool reads(const QSqlDatabase& db, const QString& table, const QString& columns) {
    QSqlQuery query(db);
    return query.exec(QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + table +
                      QStringLiteral(" LIMIT 0"));
}

bool complete(const QSqlDatabase& db, const TableSet& set) {
    for (const auto& [table, columns] : set.tables + set.addedColumns) {
        if (!reads(db, table, columns))
            return false;
    }
    return true;
}

QSet<QString> tableNames(const QSqlDatabase& db) {
    QSqlQuery query = prepared(db, dialectOf(db).tableNames);
    run(query, QStringLiteral("查找数据库中的表"));
    QSet<QString> names;
    while (query.next())
        names.insert(query.value(0).toString());
    return names;
}

// Tells a set that is partly there from one that is wholly absent. The added columns are tried one
// by one, because a SELECT of them all fails as soon as one is missing. The split relies on the
// columns being listed with exactly ", " between them.
bool anyPartOf(const QSqlDatabase& db, const TableSet& set, const QSet<QString>& names) {
    for (const auto& table : set.tables) {
        if (names.contains(table.first))
            return true;
    }
    for (const auto& [table, columns] : set.addedColumns) {
        for (const QString& column : columns.split(QStringLiteral(", "))) {
            if (reads(db, table, column))
                return true;
        }
    }
    return false;
}

// The tables whose columns the set adds stand, or are made in the same step.
bool hasItsTables(const TableSet& set, const QSet<QString>& names) {
    for (const auto& table : set.addedColumns) {
        if (!names.contains(table.first))
            return false;
    }
    return true;
}

} // namespace

const TableSet& tableSet(AddedTables set) {
    switch (set) {
    case AddedTables::Journal:
        return journalTables();
    case AddedTables::HeldSales:
        return heldSalesTables();
    case AddedTables::Chain:
        return chainTables();
    case AddedTables::Weighed:
        return weighedTables();
    case AddedTables::Payments:
        return paymentsTables();
    case AddedTables::HeldWaiting:
        return heldWaitingTables();
    case AddedTables::Shifts:
        return shiftsTables();
    case AddedTables::Returns:
        return returnsTables();
    // Count is the number of sets and not a set itself. It shares this branch so that the switch
    // names every value and the function returns on every path.
    case AddedTables::ReturnTenders:
    case AddedTables::Count:
        break;
    }
    return returnTendersTables();
}

std::vector<SetState> openAddedTables(const QSqlDatabase& db, bool writable, const std::function<void()>& keepCopy) {
    // Indexed by the enum's value, and Present until a check says otherwise.
    std::vector<SetState> states(size_t(AddedTables::Count), SetState::Present);
    QStringList missing;
    std::vector<size_t> added;
    QSet<QString> names = tableNames(db);
    for (size_t i = 0; i < states.size(); ++i) {
        const TableSet& set = tableSet(AddedTables(i));
        if (complete(db, set))
            continue;
        // Stays Off unless the commit below succeeds. A set that is partly there is left as it is,
        // since its schema would meet tables or columns that already exist.
        states[i] = SetState::Off;
        if (writable && !anyPartOf(db, set, names) && hasItsTables(set, names)) {
            missing << set.what;
            added.push_back(i);
            // Counts the planned tables as existing, so that a later set adding columns to them
            // passes hasItsTables. The schemas run in the same order, so a set must come after the
            // ones it builds on in the enum.
            for (const auto& table : set.tables)
                names.insert(table.first);
        }
    }
    if (added.empty())
        return states;
    try {
        // Called before the first change, and not at all when there is nothing to create. A
        // Failure it throws also keeps the tables from being made.
        keepCopy();
        Transaction transaction(db, QStringLiteral("建立") + missing.join(QStringLiteral("、")));
        for (size_t i : added) {
            for (const QString& statement : tableSet(AddedTables(i)).schema)
                runText(db, forEngine(statement, dialectOf(db)));
        }
        // The states change after the commit, so a Failure in any statement or in the commit
        // itself reports no set as Added.
        transaction.commit();
        for (size_t i : added)
            states[i] = SetState::Added;
    } catch (const Failure&) {
        // A database that cannot be written opens all the same, without the sets it lacks.
    }
    return states;
}

} // namespace sql
