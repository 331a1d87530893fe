#pragma once

#include "store/store.h"
#include "support/recordingplatform.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QVariantList>

// A temporary program folder holding an empty shop database at the default path, the
// recording seams, and a side connection for arranging and inspecting rows.
class TestShop : public RecordingPlatform {
public:
    TestShop();
    ~TestShop();

    QString folder() const { return m_dir.path(); }
    QString databasePath() const;
    QString iniPath() const;

    // Opens the side connection again, on a database file that has been replaced.
    void reconnect();

    void addArticle(double number, const QString& name, double price);
    // Articles 1 to count, named as a shop names them, priced at half their number.
    void addArticles(int count);
    void addPendingLine(double number, const QString& operatorName, double quantity);
    void addTakings(const QString& dayKey, const QVariant& amount);
    // Runs a statement on the side connection; fails the test when it fails.
    void exec(const QString& sql, const QVariantList& values = {});
    // The rows of a query, each as a list of its values.
    QList<QVariantList> rows(const QString& sql, const QVariantList& values = {});
    // One value of a query; an invalid QVariant when it has no row.
    QVariant value(const QString& sql, const QVariantList& values = {});

private:
    QTemporaryDir m_dir;
    QString m_connection;
};
