#pragma once

#include "store/store.h"
#include "support/recordingplatform.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QVariantList>

// A temporary program folder holding an empty shop database at the default path, the
// recording seams, and a side connection for arranging and inspecting rows. With
// CORVANE_TEST_ENGINE=postgresql the database is one on a throwaway server of the test
// executable instead, named by 数据库路径 in the folder's Config.ini (a test executable run
// so ends with status 77, skipped, when no server can be started).
class TestShop : public RecordingPlatform {
public:
    TestShop();
    ~TestShop();

    QString folder() const { return m_dir.path(); }
    // True when the shop database is on a server.
    bool onServer() const { return !m_serverDatabase.isEmpty(); }
    // The file, or the server database's URI.
    QString databasePath() const;
    QString iniPath() const;

    // Adds a line such as "扩展功能=1" to [系统设置] of the folder's Config.ini (GBK), making
    // the file when there is none.
    void addConfigLine(const QString& line);

    // Opens the side connection again, on a database file that has been replaced.
    void reconnect();

    void addArticle(double number, const QString& name, double price);
    // Articles 1 to count, named as a shop names them, priced at half their number.
    void addArticles(int count);
    void addPendingLine(double number, const QString& operatorName, double quantity);
    void addTakings(const QString& dayKey, const QVariant& amount);
    // An open shift of the operator, as the till's first start makes one with the extensions on:
    // a start-up then asks no float.
    void addOpenShift(const QString& operatorName = QStringLiteral("Default"), double openingFloat = 0);
    // From now on every row the statement (INSERT, UPDATE or DELETE) would write to the table
    // is refused with "disk full".
    void refuse(const QString& statement, const QString& table);
    // What the engine says of a table that is not there.
    QString missingTableReason(const QString& table) const;
    // The type the engine stored a column's value as ("text", "real", …), in the first row
    // that the condition selects.
    QString storedType(const QString& column, const QString& tableAndCondition);
    // Runs a statement on the side connection; fails the test when it fails.
    void exec(const QString& sql, const QVariantList& values = {});
    // The rows of a query, each as a list of its values.
    QList<QVariantList> rows(const QString& sql, const QVariantList& values = {});
    // One value of a query; an invalid QVariant when it has no row.
    QVariant value(const QString& sql, const QVariantList& values = {});

private:
    QTemporaryDir m_dir;
    QString m_connection;
    QString m_serverDatabase;
};
