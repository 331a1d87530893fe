#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QSqlDatabase;

// The sets of tables a shop database holds beyond 商品, 临时 and 业绩. A new shop database is
// made with all of them; an older one opened for writing is given those it lacks, all in one
// transaction after one verified copy, and nothing else of it is touched. Nothing outside
// store/ includes this.
namespace sql {

// A set of tables the store adds.
struct TableSet {
    // For a failure's message: "销售记录表".
    QString what;
    // Each table with the columns the store uses of it: the set is there when all of them read.
    QList<std::pair<QString, QString>> tables;
    // The statements that make the set (the tables, then ALTER TABLE for the added columns);
    // number columns read %2, numbering columns %4 (forEngine).
    QStringList schema;
    // The columns the set adds to tables of the sets before it, each table with its columns:
    // they read too when the set is there.
    QList<std::pair<QString, QString>> addedColumns{};
};

// The sets in the order they are made: the sales journal, the held sales, the scale labels'
// lines, the journal's chain, the tenders and discounts, the held sales that wait on a sale
// being printed, the returns, what returns gave back to each tender, the shifts.
enum class AddedTables {
    Journal,
    HeldSales,
    Weighed,
    Chain,
    Payments,
    HeldWaiting,
    Returns,
    ReturnTenders,
    Shifts,
    Count
};
const TableSet& tableSet(AddedTables set);

// Whether a database carries a set.
enum class SetState {
    Present,
    // It lacked the set and has just been given it.
    Added,
    // It lacks the set and cannot be given it: it is run without.
    Off,
};

// The state of every set, in the order of AddedTables, after giving a writable database
// the sets it lacks entirely. A set of which only some tables stand is not repaired on a
// guess, nor is one whose columns some are there already, and a set that cannot be added is
// off; so is one that adds columns to a table that is missing. keepCopy runs once before the first change;
// when it throws, nothing is added.
std::vector<SetState> openAddedTables(const QSqlDatabase& db, bool writable, const std::function<void()>& keepCopy);

} // namespace sql
