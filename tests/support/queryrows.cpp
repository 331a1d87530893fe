#include "support/queryrows.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

QList<QVariantList> queryRows(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    QSqlQuery query(db);
    // A server prepares only queries and row changes; the rest runs as it stands.
    if (!values.isEmpty() && !query.prepare(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!(values.isEmpty() ? query.exec(sql) : query.exec()))
        qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    QList<QVariantList> out;
    while (query.next()) {
        QVariantList row;
        for (int c = 0; c < query.record().count(); ++c)
            row.append(query.value(c));
        out.append(row);
    }
    return out;
}
