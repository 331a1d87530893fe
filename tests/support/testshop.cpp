#include "support/testshop.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QUuid>

TestShop::TestShop() : m_connection(QStringLiteral("test-side-") + QUuid::createUuid().toString()) {
    if (!m_dir.isValid())
        qFatal("no temporary folder");
    Store::createEmpty(databasePath());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(databasePath());
    if (!db.open())
        qFatal("cannot open the test database");
}

TestShop::~TestShop() {
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

QString TestShop::databasePath() const {
    return m_dir.filePath(QStringLiteral("数据库.mdb"));
}

QString TestShop::iniPath() const {
    return m_dir.filePath(QStringLiteral("Config.ini"));
}

void TestShop::reconnect() {
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    db.close();
    if (!db.open())
        qFatal("cannot open the test database again");
}

void TestShop::addArticle(double number, const QString& name, double price) {
    exec(QStringLiteral("INSERT INTO 商品 (商品编号, 商品名, 单价) VALUES (?, ?, ?)"), {number, name, price});
}

void TestShop::addArticles(int count) {
    exec(QStringLiteral(
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
             "INSERT INTO 商品 (商品编号, 商品名, 单价) SELECT i, '四川香辣牛肉面 ' || i || '克', i * 0.5 FROM n"),
         {count});
}

void TestShop::addPendingLine(double number, const QString& operatorName, double quantity) {
    exec(QStringLiteral("INSERT INTO 临时 (商品编号, 操作员, 数量) VALUES (?, ?, ?)"),
         {number, operatorName, quantity});
}

void TestShop::addTakings(const QString& dayKey, const QVariant& amount) {
    exec(QStringLiteral("INSERT INTO 业绩 (日期, 销售额) VALUES (?, ?)"), {dayKey, amount});
}

void TestShop::exec(const QString& sql, const QVariantList& values) {
    rows(sql, values);
}

QList<QVariantList> TestShop::rows(const QString& sql, const QVariantList& values) {
    QSqlQuery query(QSqlDatabase::database(m_connection));
    if (!query.prepare(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec())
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

QVariant TestShop::value(const QString& sql, const QVariantList& values) {
    const QList<QVariantList> result = rows(sql, values);
    return result.isEmpty() ? QVariant() : result.first().value(0);
}
