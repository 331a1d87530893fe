#include "store/pendingarticles.h"

#include <cstring>
#include <sqlite3.h>

namespace sql {

namespace {

// Ends the read transaction it began, however the reading ends; inside a transaction of
// the connection it begins none.
class ReadTransaction {
public:
    explicit ReadTransaction(sqlite3* db) : m_db(db), m_began(sqlite3_get_autocommit(db) != 0) {
        if (m_began && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
            m_began = false;
    }
    ~ReadTransaction() {
        if (m_began)
            sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;
    bool began() const { return m_began; }

private:
    sqlite3* m_db;
    bool m_began;
};

// Articles kept for more goods numbers than this are let go, so that a long day of sales
// does not keep every article it ever sold.
constexpr size_t keptArticles = 4096;

} // namespace

PendingArticles::PendingArticles(sqlite3* db)
    : m_db(db), m_lines(db, "SELECT rowid, 商品编号, 数量 FROM 临时 WHERE 操作员 = ? ORDER BY rowid",
                        QStringLiteral("读取待结算商品")),
      m_article(db, "SELECT 商品名, 单价 FROM 商品 WHERE 商品编号 = ? ORDER BY rowid LIMIT 1",
                QStringLiteral("读取待结算商品")),
      m_dataVersion(db, "PRAGMA data_version", QStringLiteral("读取待结算商品")) {
    sqlite3_update_hook(db, &PendingArticles::rowChanged, this);
}

PendingArticles::~PendingArticles() {
    sqlite3_update_hook(m_db, nullptr, nullptr);
}

void PendingArticles::rowChanged(void* self, int, const char*, const char* table, qint64) {
    if (std::strcmp(table, "商品") == 0)
        static_cast<PendingArticles*>(self)->m_catalogueWritten = true;
}

void PendingArticles::readLines(const QString& operatorName, QList<PendingLine>& lines) {
    const ReadTransaction transaction(m_db);
    qint64 version = 0;
    {
        const SqliteStatement::Run once(m_dataVersion);
        if (m_dataVersion.step())
            version = m_dataVersion.integer(0);
    }
    if (!transaction.began() || m_catalogueWritten || m_readAt != version || m_articles.size() > keptArticles)
        m_articles.clear();
    m_catalogueWritten = false;
    m_readAt.reset();
    const SqliteStatement::Run reading(m_lines);
    m_lines.bindText(1, operatorName);
    sqlite3_stmt* row = m_lines.get();
    while (m_lines.step()) {
        PendingLine line;
        line.line = {false, m_lines.integer(0)};
        line.number = m_lines.number(1, QStringLiteral("商品编号"));
        line.quantity = m_lines.number(2, QStringLiteral("数量"));
        const int type = sqlite3_column_type(row, 1);
        if (type == SQLITE_FLOAT || type == SQLITE_INTEGER) {
            const double key = sqlite3_column_double(row, 1);
            auto found = m_articles.find(key);
            if (found == m_articles.end())
                found = m_articles.emplace(key, lookUp(1, line.number)).first;
            line.article = found->second;
        } else {
            // A goods number stored as text or none at all: compared as the join compares it.
            line.article = lookUp(1, line.number);
        }
        lines.append(std::move(line));
    }
    // Kept only when nothing of this connection can still be undone.
    if (transaction.began())
        m_readAt = version;
    else
        m_articles.clear();
}

// The article of the goods number in the column of the line being read.
std::optional<Article> PendingArticles::lookUp(int numberColumn, double number) {
    const SqliteStatement::Run once(m_article);
    if (sqlite3_bind_value(m_article.get(), 1, sqlite3_column_value(m_lines.get(), numberColumn)) != SQLITE_OK)
        m_article.fail();
    if (!m_article.step())
        return std::nullopt;
    return Article{number, m_article.text(0), m_article.number(1, QStringLiteral("单价"))};
}

} // namespace sql
