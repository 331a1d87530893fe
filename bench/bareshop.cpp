/*
 * Performs a shop's scan, settlement, search, hold and recall as plain SQL, so that a timing holds
 * little beyond SQLite and the widget. The constructor prepares the lasting statements, and
 * m_statements owns them until the destructor. Calls share these statements, so a method resets
 * one after reading it, before it is bound again. Scan and settle commit statement by statement,
 * while hold, recall and replacePendingLines wrap theirs in one transaction. Where a list is
 * shown, readPendingLines rebuilds it whole from the table.
 */
#include "bareshop.h"

#include <QFile>
#include <QLabel>
#include <QTreeWidget>

#include <sqlite3.h>

#include <stdexcept>

namespace {

// Takes a step's ROW and DONE for success as well as OK, so one helper serves opening, preparing,
// executing and stepping.
void check(int status, sqlite3* db, const char* what) {
    if (status != SQLITE_OK && status != SQLITE_DONE && status != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// The length is in bytes: three UTF-16 units make 6. SQLITE_TRANSIENT has SQLite copy the text
// during the call, so the string need not live until the step.
void bindText(sqlite3_stmt* statement, int index, const QString& text) {
    sqlite3_bind_text16(statement, index, text.utf16(), int(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
}

// A NULL column has length 0 and gives an empty string, as for the name on a pending line without
// matching goods.
QString textColumn(sqlite3_stmt* statement, int column) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                             sqlite3_column_bytes(statement, column));
}

} // namespace

BareShop::BareShop(const QString& path) {
    check(sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr), m_db, "open");
    // A lock held by another connection is waited for up to 5 seconds before a statement fails as
    // busy.
    sqlite3_busy_timeout(m_db, 5000);
    check(sqlite3_exec(m_db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr), m_db, "synchronous");
    m_findArticle = statement("SELECT 商品编号, 商品名, 单价 FROM 商品 WHERE 商品编号 = ? LIMIT 1");
    m_findPendingLine = statement("SELECT rowid FROM 临时 WHERE 商品编号 = ? LIMIT 1");
    m_insertPendingLine = statement("INSERT INTO 临时 (商品编号, 操作员, 数量) VALUES (?, ?, 1)");
    // A NULL quantity counts as 0, so a scan turns it into 1 instead of leaving it NULL.
    m_countUpPendingLine = statement("UPDATE 临时 SET 数量 = coalesce(数量, 0) + 1 WHERE rowid = ?");
    // The subquery picks one goods row per line, so a number entered twice in 商品 does not double
    // the line. The left join keeps a line without matching goods; its NULL price reads as 0 and
    // adds nothing to the total.
    m_pendingLines = statement("SELECT t.商品编号, t.数量, g.商品名, g.单价, g.rowid IS NOT NULL AS found "
                               "FROM 临时 t LEFT JOIN 商品 g "
                               "ON g.rowid = (SELECT rowid FROM 商品 WHERE 商品编号 = t.商品编号 LIMIT 1) "
                               "WHERE t.操作员 = ? ORDER BY t.rowid");
    m_countPendingLines = statement("SELECT count(*) FROM 临时 WHERE 操作员 = ?");
    m_deletePendingLines = statement("DELETE FROM 临时 WHERE 操作员 = ?");
    m_findTakings = statement("SELECT rowid, 销售额 FROM 业绩 WHERE 日期 = ? LIMIT 1");
    m_updateTakings = statement("UPDATE 业绩 SET 销售额 = ? WHERE rowid = ?");
    m_insertTakings = statement("INSERT INTO 业绩 (日期, 销售额) VALUES (?, ?)");
    m_search = statement("SELECT 商品编号, 商品名, 单价 FROM 商品 WHERE 商品名 LIKE ?");
    m_insertHeldSale = statement("INSERT INTO 挂单 (时间, 操作员, 合计, 说明) VALUES (?, ?, ?, NULL) RETURNING 挂单号");
    // Pending rowids 4, 7 and 9 become line numbers 1, 2 and 3, the order in which m_recallLines
    // puts the lines back.
    m_holdLines = statement("INSERT INTO 挂单明细 (挂单号, 行号, 商品编号, 数量) "
                            "SELECT ?, row_number() OVER (ORDER BY rowid), 商品编号, 数量 FROM 临时 WHERE 操作员 = ?");
    m_claimHeldSale = statement("DELETE FROM 挂单 WHERE 挂单号 = ?");
    m_recallLines = statement("INSERT INTO 临时 (商品编号, 操作员, 数量) "
                              "SELECT 商品编号, ?, 数量 FROM 挂单明细 WHERE 挂单号 = ? ORDER BY 行号");
    m_deleteHeldLines = statement("DELETE FROM 挂单明细 WHERE 挂单号 = ?");
}

BareShop::~BareShop() {
    // sqlite3_close refuses a connection that still has unfinalized statements, so these go first.
    for (sqlite3_stmt* s : m_statements)
        sqlite3_finalize(s);
    sqlite3_close(m_db);
}

sqlite3_stmt* BareShop::statement(const char* sql) {
    sqlite3_stmt* s = nullptr;
    check(sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr), m_db, sql);
    m_statements.append(s);
    return s;
}

void BareShop::step(sqlite3_stmt* s) {
    // Checked before the reset, while sqlite3_errmsg still describes this step.
    check(sqlite3_step(s), m_db, sqlite3_sql(s));
    sqlite3_reset(s);
}

void BareShop::scan(double goodsNumber, const QString& operatorName, QTreeWidget* list, QLabel* total) {
    sqlite3_bind_double(m_findArticle, 1, goodsNumber);
    const bool found = sqlite3_step(m_findArticle) == SQLITE_ROW;
    if (found) {
        // The values are read and dropped: fetching and decoding them is part of the work being
        // timed.
        sqlite3_column_double(m_findArticle, 0);
        textColumn(m_findArticle, 1);
        sqlite3_column_double(m_findArticle, 2);
    }
    sqlite3_reset(m_findArticle);
    if (!found)
        return;
    sqlite3_bind_double(m_findPendingLine, 1, goodsNumber);
    if (sqlite3_step(m_findPendingLine) == SQLITE_ROW) {
        // Copied out before the reset, after which the row's columns can no longer be read.
        const sqlite3_int64 line = sqlite3_column_int64(m_findPendingLine, 0);
        sqlite3_reset(m_findPendingLine);
        sqlite3_bind_int64(m_countUpPendingLine, 1, line);
        step(m_countUpPendingLine);
    } else {
        sqlite3_reset(m_findPendingLine);
        sqlite3_bind_double(m_insertPendingLine, 1, goodsNumber);
        bindText(m_insertPendingLine, 2, operatorName);
        step(m_insertPendingLine);
    }
    showPendingLines(operatorName, list, total);
}

void BareShop::showPendingLines(const QString& operatorName, QTreeWidget* list, QLabel* total) {
    total->setText(QString::number(readPendingLines(operatorName, list), 'f', 2));
}

// Returns the sum of quantity times price. With a null list it builds no items and only sums,
// which is how settle uses it.
double BareShop::readPendingLines(const QString& operatorName, QTreeWidget* list) {
    if (list)
        list->clear();
    QList<QTreeWidgetItem*> items;
    double sum = 0;
    bindText(m_pendingLines, 1, operatorName);
    while (sqlite3_step(m_pendingLines) == SQLITE_ROW) {
        const double number = sqlite3_column_double(m_pendingLines, 0);
        const double quantity = sqlite3_column_double(m_pendingLines, 1);
        const QString name = textColumn(m_pendingLines, 2);
        const double price = sqlite3_column_double(m_pendingLines, 3);
        sum += quantity * price;
        if (!list)
            continue;
        auto* item = new QTreeWidgetItem;
        // Format 'f' with no decimals writes a long goods number in full, where the default would
        // switch to an exponent.
        item->setText(0, QStringLiteral(" ") + QString::number(number, 'f', 0));
        item->setText(1, name);
        item->setText(2, QString::number(quantity));
        item->setText(3, QString::number(price, 'f', 2));
        item->setText(4, QString::number(quantity * price, 'f', 2));
        items.append(item);
    }
    sqlite3_reset(m_pendingLines);
    // Added in one call, so the widget takes in the rows together; from here on it owns the items.
    if (list)
        list->addTopLevelItems(items);
    return sum;
}

// Without pending lines it returns before any write. Otherwise the takings and the delete are
// committed separately, so a settlement costs two synchronous commits.
void BareShop::settle(const QString& operatorName, const QString& dayKey) {
    bindText(m_countPendingLines, 1, operatorName);
    sqlite3_step(m_countPendingLines);
    const int count = sqlite3_column_int(m_countPendingLines, 0);
    sqlite3_reset(m_countPendingLines);
    if (count == 0)
        return;
    const double goodsTotal = readPendingLines(operatorName, nullptr);
    bindText(m_findTakings, 1, dayKey);
    if (sqlite3_step(m_findTakings) == SQLITE_ROW) {
        const sqlite3_int64 row = sqlite3_column_int64(m_findTakings, 0);
        const double takings = sqlite3_column_double(m_findTakings, 1);
        sqlite3_reset(m_findTakings);
        // The sum is made here, not in SQL: 1000 already taken and a sale of 12.5 store 1012.5.
        sqlite3_bind_double(m_updateTakings, 1, takings + goodsTotal);
        sqlite3_bind_int64(m_updateTakings, 2, row);
        step(m_updateTakings);
    } else {
        sqlite3_reset(m_findTakings);
        bindText(m_insertTakings, 1, dayKey);
        sqlite3_bind_double(m_insertTakings, 2, goodsTotal);
        step(m_insertTakings);
    }
    bindText(m_deletePendingLines, 1, operatorName);
    step(m_deletePendingLines);
    readPendingLines(operatorName, nullptr);
}

// The pattern is bound as given, so the caller supplies the % signs. Columns are decoded for the
// rows found, to count that cost too.
int BareShop::search(const QString& pattern) {
    bindText(m_search, 1, pattern);
    int rows = 0;
    while (sqlite3_step(m_search) == SQLITE_ROW) {
        sqlite3_column_double(m_search, 0);
        textColumn(m_search, 1);
        sqlite3_column_double(m_search, 2);
        ++rows;
    }
    sqlite3_reset(m_search);
    return rows;
}

int BareShop::hold(const QString& operatorName, const QString& time, double total, QTreeWidget* list, QLabel* label) {
    // IMMEDIATE takes the write lock up front, so no other connection can change the pending lines
    // between copying and deleting them.
    check(sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), m_db, "begin");
    bindText(m_countPendingLines, 1, operatorName);
    sqlite3_step(m_countPendingLines);
    sqlite3_reset(m_countPendingLines);
    bindText(m_insertHeldSale, 1, time);
    bindText(m_insertHeldSale, 2, operatorName);
    sqlite3_bind_double(m_insertHeldSale, 3, total);
    // RETURNING makes this insert yield a row holding the new number, which check accepts.
    check(sqlite3_step(m_insertHeldSale), m_db, "挂单");
    const int number = sqlite3_column_int(m_insertHeldSale, 0);
    // The insert must be finished before COMMIT, which SQLite refuses while a writing statement is
    // still open.
    sqlite3_reset(m_insertHeldSale);
    sqlite3_bind_int(m_holdLines, 1, number);
    bindText(m_holdLines, 2, operatorName);
    // Copies the lines by reading 临时, so it has to run before the delete below.
    step(m_holdLines);
    bindText(m_deletePendingLines, 1, operatorName);
    step(m_deletePendingLines);
    check(sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr), m_db, "commit");
    showPendingLines(operatorName, list, label);
    return number;
}

void BareShop::recall(int number, const QString& operatorName, QTreeWidget* list, QLabel* label) {
    check(sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), m_db, "begin");
    sqlite3_bind_int(m_claimHeldSale, 1, number);
    step(m_claimHeldSale);
    // The lines go to the operator given here, whoever held them, and join those already pending.
    // They are copied before m_deleteHeldLines removes their source.
    bindText(m_recallLines, 1, operatorName);
    sqlite3_bind_int(m_recallLines, 2, number);
    step(m_recallLines);
    sqlite3_bind_int(m_deleteHeldLines, 1, number);
    step(m_deleteHeldLines);
    check(sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr), m_db, "commit");
    showPendingLines(operatorName, list, label);
}

void BareShop::clearHeldSales() {
    check(sqlite3_exec(m_db, "DELETE FROM 挂单明细; DELETE FROM 挂单", nullptr, nullptr, nullptr), m_db, "clear");
}

void BareShop::replacePendingLines(const QString& operatorName, const QList<double>& numbers) {
    check(sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), m_db, "begin");
    bindText(m_deletePendingLines, 1, operatorName);
    step(m_deletePendingLines);
    sqlite3_stmt* insert = statement("INSERT INTO 临时 (商品编号, 操作员, 数量) VALUES (?, ?, ?)");
    // Quantities cycle through 1, 2, 3, so indexes 0 to 3 get 1, 2, 3, 1. A repeated number gets a
    // line of its own, unlike in scan.
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        sqlite3_bind_double(insert, 1, numbers.at(i));
        bindText(insert, 2, operatorName);
        sqlite3_bind_int(insert, 3, int(1 + i % 3));
        step(insert);
    }
    // Taken off the list before it is finalized, or the destructor would finalize it a second
    // time.
    m_statements.removeAll(insert);
    sqlite3_finalize(insert);
    check(sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr), m_db, "commit");
}
