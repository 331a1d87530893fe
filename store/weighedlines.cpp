// The scale labels' lines beside 临时, in the held sales and in the journal.
#include "store/weighedlines.h"

#include "store/sqlsupport.h"
#include "store/store.h"

#include <QSqlQuery>
#include <QVariant>

namespace sql {

// The set is built on the first call and the same object is returned from then on. The %2 and %4
// in the statements are still unfilled when it leaves here. 重量 may be null in all three tables,
// since a label can come without a weight, while 金额 is always required.
const TableSet& weighedTables() {
    static const TableSet tables{
        QStringLiteral("称重表"),
        {{QStringLiteral("称重临时"), QStringLiteral("行号, 商品编号, 操作员, 重量, 金额")},
         {QStringLiteral("挂单称重"), QStringLiteral("挂单号, 行号, 商品编号, 重量, 金额")},
         {QStringLiteral("销售称重"), QStringLiteral("单号, 行号, 重量, 金额")}},
        {
            QStringLiteral(
                "CREATE TABLE 称重临时 (行号 %4, 商品编号 %2, 操作员 TEXT NOT NULL, 重量 %2, 金额 %2 NOT NULL)"),
            QStringLiteral("CREATE INDEX 称重临时_操作员 ON 称重临时 (操作员)"),
            QStringLiteral(
                "CREATE TABLE 挂单称重 (挂单号 INTEGER NOT NULL, 行号 INTEGER NOT NULL, 商品编号 %2, 重量 %2, "
                "金额 %2 NOT NULL, PRIMARY KEY (挂单号, 行号))"),
            QStringLiteral("CREATE TABLE 销售称重 (单号 INTEGER NOT NULL, 行号 INTEGER NOT NULL, 重量 %2, "
                           "金额 %2 NOT NULL, PRIMARY KEY (单号, 行号))"),
        },
    };
    return tables;
}

void holdWeighedLines(const QSqlDatabase& db, const QString& operatorName, int heldNumber) {
    QSqlQuery lines = prepared(db, QStringLiteral("INSERT INTO 挂单称重 (挂单号, 行号, 商品编号, 重量, 金额) "
                                                  "SELECT ?, row_number() OVER (ORDER BY 行号), 商品编号, 重量, 金额 "
                                                  "FROM 称重临时 WHERE 操作员 = ?"));
    lines.bindValue(0, heldNumber);
    lines.bindValue(1, operatorName);
    run(lines, QStringLiteral("挂单"));
}

// The insert names no 行号, so the held numbers are not carried back; ORDER BY feeds the rows in
// their held order.
void recallWeighedLines(const QSqlDatabase& db, int heldNumber, const QString& operatorName) {
    QSqlQuery lines = prepared(db, QStringLiteral("INSERT INTO 称重临时 (商品编号, 操作员, 重量, 金额) "
                                                  "SELECT 商品编号, ?, 重量, 金额 FROM 挂单称重 WHERE 挂单号 = ? "
                                                  "ORDER BY 行号"));
    // The placeholders count in the order of the SQL text, so the operator comes first here, the
    // reverse of holdWeighedLines.
    lines.bindValue(0, operatorName);
    lines.bindValue(1, heldNumber);
    run(lines, QStringLiteral("取单"));
    // Deleted only after the copy; without the caller's transaction, a failure between the two
    // would leave the lines both held and pending.
    QSqlQuery done = prepared(db, QStringLiteral("DELETE FROM 挂单称重 WHERE 挂单号 = ?"));
    done.bindValue(0, heldNumber);
    run(done, QStringLiteral("取单"));
}

void recordWeighings(const QSqlDatabase& db, int saleNumber, const QList<SaleLine>& lines) {
    QVariantList values;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const std::optional<Weighing>& weighing = lines.at(i).weighing)
            values << saleNumber << int(i + 1) << (weighing->kilograms ? QVariant(*weighing->kilograms) : QVariant())
                   << weighing->amount;
    }
    // With no weighed line the statement would end after VALUES, which is a syntax error.
    if (values.isEmpty())
        return;
    // One statement for all of them: on a server each is a round trip made while the sale's
    // numbering is locked.
    QSqlQuery insert =
        prepared(db, QStringLiteral("INSERT INTO 销售称重 (单号, 行号, 重量, 金额) VALUES ") +
                         QStringList(values.size() / 4, QStringLiteral("(?, ?, ?, ?)")).join(QStringLiteral(", ")));
    for (qsizetype i = 0; i < values.size(); ++i)
        insert.bindValue(int(i), values.at(i));
    run(insert, QStringLiteral("记录称重明细"));
}

} // namespace sql

// Inserts a row on every call without looking for an equal one, so a label scanned twice gives two
// lines.
void Store::insertWeighedLine(double goodsNumber, const QString& operatorName, const Weighing& weighing) {
    operation(QStringLiteral("加入待结算商品"), Rerun::WritesNotBegun, [&] {
        QSqlQuery query = sql::prepared(
            db(), QStringLiteral("INSERT INTO 称重临时 (商品编号, 操作员, 重量, 金额) VALUES (?, ?, ?, ?)"));
        query.bindValue(0, goodsNumber);
        query.bindValue(1, operatorName);
        // A label without a weight is stored as null, which keeps it apart from a weight of 0.
        query.bindValue(2, weighing.kilograms ? QVariant(*weighing.kilograms) : QVariant());
        query.bindValue(3, weighing.amount);
        sql::run(query, QStringLiteral("加入称重商品"));
    });
}
