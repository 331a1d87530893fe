// Held sales: 挂单 holds one row per sale put aside, 挂单明细 its pending lines in their order.
#include "store/heldsalesschema.h"
#include "store/journalstatements.h"
#include "store/paymentsschema.h"
#include "store/sqlsupport.h"
#include "store/store.h"
#include "store/weighedlines.h"

#include "core/failure.h"

#include <QSqlQuery>

namespace {

using sql::numberIn;
using sql::run;

// Moves an operator's pending lines out of 临时 into a numbered held sale and back, and lists what
// is held. Holding and recalling each do their steps in one transaction, so a sale moves as a
// whole. A held sale can wait on a journal sale through a row in 挂单待定, and recallHeldSale refuses
// it while that row stands. The journal calls heldSalesFollow inside its own transaction once that
// sale is decided: the row goes, and after a settlement the held sale goes with it.
const auto timeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

} // namespace

namespace sql {

// holdPendingSale leaves 挂单号 out of its INSERT and reads it back, so whatever replaces %4 has to
// make the database number the row. No foreign key ties the lines to 挂单: code that deletes a held
// sale must delete its 挂单明细 rows itself.
const TableSet& heldSalesTables() {
    static const TableSet tables{
        QStringLiteral("挂单表"),
        {{QStringLiteral("挂单"), QStringLiteral("挂单号, 时间, 操作员, 合计, 说明")},
         {QStringLiteral("挂单明细"), QStringLiteral("挂单号, 行号, 商品编号, 数量")}},
        {
            QStringLiteral("CREATE TABLE 挂单 (挂单号 %4, 时间 TEXT NOT NULL, 操作员 TEXT NOT NULL, 合计 %2 NOT NULL, "
                           "说明 TEXT)"),
            QStringLiteral("CREATE TABLE 挂单明细 (挂单号 INTEGER NOT NULL, 行号 INTEGER NOT NULL, 商品编号 %2, "
                           "数量 INTEGER, PRIMARY KEY (挂单号, 行号))"),
        },
    };
    return tables;
}

// The primary key lets a held sale wait on one sale at most, while several held sales may wait on
// the same 单号.
const TableSet& heldWaitingTables() {
    static const TableSet tables{
        QStringLiteral("挂单待定表"),
        {{QStringLiteral("挂单待定"), QStringLiteral("挂单号, 单号")}},
        {QStringLiteral("CREATE TABLE 挂单待定 (挂单号 INTEGER PRIMARY KEY, 单号 INTEGER NOT NULL)")},
    };
    return tables;
}

} // namespace sql

// Gives the new 挂单号, or nothing when the operator has no pending lines. The total is stored as the
// caller passes it, not added up from the lines.
std::optional<int> Store::holdPendingSale(const QString& operatorName, const QDateTime& time, double total,
                                          const QString& remark, std::optional<int> waitsOnSale) {
    std::optional<int> result{};
    operation(QStringLiteral("挂单"), Rerun::WritesNotBegun, [&] {
        const QSqlDatabase db = this->db();
        sql::Transaction transaction(db, QStringLiteral("挂单"));
        // Asked first: a server's numbering does not take back a number once taken.
        if (pendingLineCount(operatorName) == 0)
            return;
        QSqlQuery held = sql::prepared(
            db, QStringLiteral("INSERT INTO 挂单 (时间, 操作员, 合计, 说明) VALUES (?, ?, ?, ?) RETURNING 挂单号"));
        held.bindValue(0, time.toString(timeFormat));
        held.bindValue(1, operatorName);
        held.bindValue(2, total);
        // An empty remark is stored as NULL, which heldSales reads back as an empty string.
        held.bindValue(3, remark.isEmpty() ? QVariant() : QVariant(remark));
        run(held, QStringLiteral("挂单"));
        if (!held.next())
            throw Failure(QStringLiteral("数据库错误: 挂单\n没有取得挂单号"));
        const int number = held.value(0).toInt();
        held.finish();
        // row_number closes the gaps that other operators' lines leave: pending rows with rowid 3,
        // 8 and 9 become 行号 1, 2 and 3, still in the order they were entered.
        QSqlQuery lines = sql::prepared(
            db,
            QStringLiteral("INSERT INTO 挂单明细 (挂单号, 行号, 商品编号, 数量) "
                           "SELECT ?, row_number() OVER (ORDER BY rowid), 商品编号, 数量 FROM 临时 WHERE 操作员 = ?"));
        lines.bindValue(0, number);
        lines.bindValue(1, operatorName);
        run(lines, QStringLiteral("挂单"));
        if (weighedLinesOn())
            sql::holdWeighedLines(db, operatorName, number);
        if (paymentsOn())
            sql::holdDiscount(db, operatorName, number);
        // Written in the same transaction as the held sale, so no till can see the sale as
        // recallable before its wait is recorded.
        if (waitsOnSale) {
            QSqlQuery waiting = sql::prepared(db, QStringLiteral("INSERT INTO 挂单待定 (挂单号, 单号) VALUES (?, ?)"));
            waiting.bindValue(0, number);
            waiting.bindValue(1, *waitsOnSale);
            run(waiting, QStringLiteral("挂单"));
        }
        // Comes after the copying, since the INSERT into 挂单明细 reads its lines from 临时.
        deletePendingLines(operatorName);
        transaction.commit();
        // Set only after the commit, so a number is never reported for a held sale that was not
        // kept.
        result = number;
    });
    return result;
}

QList<HeldSale> Store::heldSales() {
    QList<HeldSale> result{};
    operation(QStringLiteral("读取挂单"), Rerun::Reads, [&] {
        // Added to the count of 挂单明细 within the same column: 3 plain lines and 2 weighed ones give
        // a lineCount of 5. The columns after it therefore keep their places whether or not
        // weighed lines are on.
        const QString weighedLines =
            weighedLinesOn() ? QStringLiteral(" + (SELECT count(*) FROM 挂单称重 w WHERE w.挂单号 = h.挂单号)")
                             : QString();
        const QString waitsOn = waitingHeldSalesOn()
                                    ? QStringLiteral(", (SELECT w.单号 FROM 挂单待定 w WHERE w.挂单号 = h.挂单号)")
                                    : QString();
        QSqlQuery query =
            sql::prepared(db(), QStringLiteral("SELECT h.挂单号, h.时间, h.操作员, h.合计, h.说明, "
                                               "(SELECT count(*) FROM 挂单明细 d WHERE d.挂单号 = h.挂单号)") +
                                    weighedLines + waitsOn + QStringLiteral(" FROM 挂单 h ORDER BY h.挂单号"));
        query.setForwardOnly(true);
        run(query, QStringLiteral("读取挂单"));
        // Filled apart from the result, so a repeated run of the block starts from an empty list.
        QList<HeldSale> sales;
        while (query.next()) {
            HeldSale sale;
            sale.number = query.value(0).toInt();
            sale.time = QDateTime::fromString(query.value(1).toString(), timeFormat);
            sale.operatorName = query.value(2).toString();
            sale.total = numberIn(query.value(3), QStringLiteral("合计"));
            sale.remark = query.value(4).toString();
            sale.lineCount = query.value(5).toInt();
            // Column 6 is in the query only with the waiting table on. The subquery gives NULL for
            // a held sale that waits on nothing, and waitsOnSale then stays empty.
            if (waitingHeldSalesOn() && !query.value(6).isNull())
                sale.waitsOnSale = query.value(6).toInt();
            sales.append(sale);
        }
        result = sales;
    });
    return result;
}

// The held sale's row is deleted first: on a server a second till deleting it waits for the
// first one's commit and then finds it gone, so only one of them moves the lines. One that waits
// on a sale is not deleted: the decision of that sale deletes it or makes it ordinary.
bool Store::recallHeldSale(int number, const QString& operatorName) {
    bool result{};
    operation(QStringLiteral("取单"), Rerun::WritesNotBegun, [&] {
        const QSqlDatabase db = this->db();
        sql::Transaction transaction(db, QStringLiteral("取单"));
        const QString notWaiting =
            waitingHeldSalesOn()
                ? QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM 挂单待定 w WHERE w.挂单号 = 挂单.挂单号)")
                : QString();
        QSqlQuery claim = sql::prepared(db, QStringLiteral("DELETE FROM 挂单 WHERE 挂单号 = ?") + notWaiting);
        claim.bindValue(0, number);
        run(claim, QStringLiteral("取单"));
        // No row deleted means that the number is unknown, that another till was faster, or that
        // the sale still waits. The caller gets false for all three.
        if (claim.numRowsAffected() != 1) {
            result = false;
            return;
        }
        // Inserted by 行号, so that the lines enter 临时 in the order they were held. They join any
        // lines the operator already has there.
        QSqlQuery lines =
            sql::prepared(db, QStringLiteral("INSERT INTO 临时 (商品编号, 操作员, 数量) "
                                             "SELECT 商品编号, ?, 数量 FROM 挂单明细 WHERE 挂单号 = ? ORDER BY 行号"));
        lines.bindValue(0, operatorName);
        lines.bindValue(1, number);
        run(lines, QStringLiteral("取单"));
        QSqlQuery done = sql::prepared(db, QStringLiteral("DELETE FROM 挂单明细 WHERE 挂单号 = ?"));
        done.bindValue(0, number);
        run(done, QStringLiteral("取单"));
        if (weighedLinesOn())
            sql::recallWeighedLines(db, number, operatorName);
        if (paymentsOn())
            sql::recallDiscount(db, number, operatorName);
        transaction.commit();
        result = true;
    });
    return result;
}

// Opens no transaction of its own: the caller's must be open, so that the held sales change
// together with the sale's state. Returns whether any held sale waited on the sale, which
// settleSale uses to decide about the pending lines.
bool Store::heldSalesFollow(int saleNumber, SaleState decided) {
    if (!waitingHeldSalesOn())
        return false;
    const QSqlDatabase db = this->db();
    // Each settlement asks: prepared once, it costs a server one round trip.
    std::optional<QSqlQuery>& unwait = m_journalStatements->unwaitHeldSales;
    if (!unwait)
        unwait = sql::prepared(db, QStringLiteral("DELETE FROM 挂单待定 WHERE 单号 = ? RETURNING 挂单号"));
    QSqlQuery& waiting = *unwait;
    waiting.bindValue(0, saleNumber);
    run(waiting, QStringLiteral("处理等待销售单的挂单"));
    // The numbers are collected and the statement finished before the deletions below use the
    // connection.
    QList<int> held;
    while (waiting.next())
        held.append(waiting.value(0).toInt());
    waiting.finish();
    // With its waiting row gone, the held sale of a dropped sale is an ordinary one that
    // recallHeldSale accepts.
    if (decided != SaleState::Settled)
        return !held.isEmpty();
    QStringList tables{QStringLiteral("挂单明细"), QStringLiteral("挂单")};
    if (weighedLinesOn())
        tables.prepend(QStringLiteral("挂单称重"));
    if (paymentsOn())
        tables.prepend(QStringLiteral("挂单优惠"));
    for (const int number : held) {
        for (const QString& table : tables) {
            QSqlQuery gone =
                sql::prepared(db, QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE 挂单号 = ?"));
            gone.bindValue(0, number);
            run(gone, QStringLiteral("删除已结算销售单的挂单"));
        }
    }
    return !held.isEmpty();
}
