#pragma once

#include "store/sale.h"
#include "store/salereturn.h"
#include "store/shift.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// What a restore carries from the database it replaces into the copy it puts in place: the
// journal's sales and returns the copy does not hold, with their takings, and the shifts and the
// drawer's cash movements it does not hold. The file replaced may be damaged: each sale and each
// return is read on its own, so that a damaged page costs only the records on it.

// A sale of the replaced file that could not be read whole.
struct UnreadableSale {
    int number = 0;
    // When its row could be read but not its lines.
    std::optional<double> goodsTotal;
};

struct CarryOver {
    // Why nothing could be compared; empty when the journals of both could be read.
    QString notCompared;
    // Carried into the copy, in number order: sales newer than the copy's last one, and sales
    // the copy holds as being printed that the replaced file has settled or dropped since.
    QList<SaleRecord> sales;
    QList<UnreadableSale> unreadable;
    // Carried into the copy likewise, in number order: returns newer than the copy's last one,
    // and those the copy holds as being printed that the replaced file has decided since.
    QList<ReturnRecord> returns;
    // Returns whose sale the restored copy does not hold (it could not be read): not carried.
    QList<ReturnRecord> returnsWithoutSale;
    // Returns of the replaced file that could not be read whole: not carried.
    QList<int> unreadableReturns;
    // The replaced file's return numbers could not be read: no return was carried.
    bool returnsUnread = false;
    // Carried likewise: shifts newer than the copy's last one or that the copy holds not handed
    // over, and cash movements newer than its last one or that it holds as being printed.
    QList<Shift> shifts;
    QList<CashMovement> cashMovements;
    // The replaced file's shifts could not be read: none was carried.
    bool shiftsUnread = false;
    // By day key: what the replaced file's takings hold beyond the copy's after the carry-over.
    QMap<QString, double> missingTakings;
    // The replaced file's takings could not be read: what it holds beyond the copy is unknown.
    bool takingsUnknown = false;

    // Nothing was carried and takings may be lost: only replaced when asked for by --force.
    bool losesTakings() const;
};

// Reads the current database and adds what the copy lacks to the copy, in one transaction.
// The current file is only read (a rollback journal a till left beside it is rolled back on a
// scratch copy). Throws Failure when the copy cannot be written.
CarryOver carryOver(const QString& currentPath, const QString& copyPath);

// What the restore tells: what was carried and what could not be read; and, when takings would
// be lost, why, with the command that replaces all the same.
QStringList carryOverLines(const CarryOver& carried);
QStringList losesTakingsLines(const CarryOver& carried, const QString& forceCommand);
