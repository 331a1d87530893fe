/*
 * Reads database contents back for a test to compare: queryRows() fetches values, rowTexts() makes
 * them one text per row, and tablesOfFile() looks into a separate SQLite file. The first treats
 * failure as fatal, while the last just returns no names.
 */
#include "support/queryrows.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

QList<QVariantList> queryRows(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    QSqlQuery query(db);
    // A server prepares only queries and row changes; the rest runs as it stands.
    if (!values.isEmpty() && !query.prepare(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    // Positions count from 0, so the first placeholder takes the first value.
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!(values.isEmpty() ? query.exec(sql) : query.exec()))
        qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    QList<QVariantList> out;
    // A statement that yields no result set leaves the list empty.
    while (query.next()) {
        QVariantList row;
        for (int c = 0; c < query.record().count(); ++c)
            row.append(query.value(c));
        out.append(row);
    }
    return out;
}

QStringList rowTexts(const QList<QVariantList>& rows) {
    QStringList lines;
    for (const QVariantList& row : rows) {
        QStringList values;
        for (const QVariant& value : row)
            values << (value.isNull() ? QStringLiteral("NULL") : value.toString());
        lines << values.join(u'|');
    }
    return lines;
}

QStringList tablesOfFile(const QString& path) {
    const QString name = QStringLiteral("tables-of-file");
    QStringList tables;
    {
        // The connection and the query live in this inner block because removeDatabase() must come
        // after both are destroyed; otherwise Qt warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QSqlQuery query(db);
        if (db.open() &&
            query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))) {
            while (query.next())
                tables.append(query.value(0).toString());
        }
    }
    QSqlDatabase::removeDatabase(name);
    return tables;
}
