#pragma once

#include <QList>
#include <QString>

class QLabel;
class QTreeWidget;
struct sqlite3;
struct sqlite3_stmt;

// The floors: the statements the program runs, run on their own connection through bare
// sqlite3 prepared statements, with the program's durability (synchronous FULL, rollback
// journal). The list floor fills a bare widget with the same rows.
class BareShop {
public:
    explicit BareShop(const QString& path);
    ~BareShop();
    BareShop(const BareShop&) = delete;
    BareShop& operator=(const BareShop&) = delete;

    // Article lookup, pending-line lookup, insert or count-up, then the list and total.
    void scan(double goodsNumber, const QString& operatorName, QTreeWidget* list, QLabel* total);
    // The list and total of the operator's pending lines, rebuilt.
    void showPendingLines(const QString& operatorName, QTreeWidget* list, QLabel* total);
    // Count, read the lines for the receipt, record the day's takings, delete, read again.
    void settle(const QString& operatorName, const QString& dayKey);
    // The LIKE query over the goods names; returns the number of rows read.
    int search(const QString& pattern);

    // The statements of 挂单 and 取单 in one transaction each: the operator's pending lines
    // moved into a new held sale and the list emptied; the held sale's lines moved back and
    // the list rebuilt. hold returns the held sale's number.
    int hold(const QString& operatorName, const QString& time, double total, QTreeWidget* list, QLabel* label);
    void recall(int number, const QString& operatorName, QTreeWidget* list, QLabel* label);

    // Arranging: the operator's pending lines replaced by these, in one transaction.
    void replacePendingLines(const QString& operatorName, const QList<double>& numbers);
    void clearHeldSales();

private:
    sqlite3_stmt* statement(const char* sql);
    void step(sqlite3_stmt* statement);
    double readPendingLines(const QString& operatorName, QTreeWidget* list);

    sqlite3* m_db = nullptr;
    QList<sqlite3_stmt*> m_statements;
    sqlite3_stmt* m_findArticle = nullptr;
    sqlite3_stmt* m_findPendingLine = nullptr;
    sqlite3_stmt* m_insertPendingLine = nullptr;
    sqlite3_stmt* m_countUpPendingLine = nullptr;
    sqlite3_stmt* m_pendingLines = nullptr;
    sqlite3_stmt* m_countPendingLines = nullptr;
    sqlite3_stmt* m_deletePendingLines = nullptr;
    sqlite3_stmt* m_findTakings = nullptr;
    sqlite3_stmt* m_updateTakings = nullptr;
    sqlite3_stmt* m_insertTakings = nullptr;
    sqlite3_stmt* m_search = nullptr;
    sqlite3_stmt* m_insertHeldSale = nullptr;
    sqlite3_stmt* m_holdLines = nullptr;
    sqlite3_stmt* m_claimHeldSale = nullptr;
    sqlite3_stmt* m_recallLines = nullptr;
    sqlite3_stmt* m_deleteHeldLines = nullptr;
};
