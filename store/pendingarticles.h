#pragma once

// The articles of the operator's pending lines on a file, kept from one reading of the lines
// to the next while nothing can have changed them. Only the files of store/ include this.

#include "store/sqlitestatement.h"
#include "store/store.h"

#include <QList>
#include <QString>

#include <optional>
#include <unordered_map>

struct sqlite3;

namespace sql {

// The lines of 临时 are read every time; an article is looked up again only when another
// connection may have changed 商品 (it has committed since: SQLite's data_version moved), or
// this one has written a row of it (its update hook). Each reading is one read transaction,
// so that the lines and the articles are of one state of the file. A scan at 500 lines thus
// reads 500 rows of 临时 instead of 500 lookups in a catalogue of a million.
class PendingArticles {
public:
    explicit PendingArticles(sqlite3* db);
    ~PendingArticles();
    PendingArticles(const PendingArticles&) = delete;
    PendingArticles& operator=(const PendingArticles&) = delete;

    // The operator's lines of 临时 in their order, each with its article, as the query
    // joining 商品 gives them: the first article of the line's goods number, if any.
    void readLines(const QString& operatorName, QList<PendingLine>& lines);

private:
    static void rowChanged(void* self, int operation, const char* database, const char* table, qint64 row);
    std::optional<Article> lookUp(int numberColumn, double number);

    sqlite3* m_db;
    SqliteStatement m_lines;
    SqliteStatement m_article;
    SqliteStatement m_dataVersion;
    // By goods number, for the lines whose goods number is a number.
    std::unordered_map<double, std::optional<Article>> m_articles;
    // The data_version they were read at; none when they were read inside a transaction of
    // this connection, which may yet be rolled back.
    std::optional<qint64> m_readAt;
    bool m_catalogueWritten = false;
};

} // namespace sql
