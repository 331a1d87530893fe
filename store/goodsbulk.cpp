#include "store/store.h"

#include "core/failure.h"
#include "store/engine.h"
#include "store/sqlitestatement.h"
#include "store/sqlsupport.h"

#include <QSqlError>

#include <sqlite3.h>

#include <algorithm>
#include <limits>

using sql::fail;
using sql::numberIn;
using sql::run;
using sql::runText;
using sql::sqliteHandle;
using sql::SqliteStatement;

namespace {

// Rows per read statement of the catalogue-wide reads: a few milliseconds each.
constexpr int readChunk = 5000;

} // namespace

namespace {

const auto addArticleSql = QStringLiteral("INSERT INTO 商品 (商品编号, 商品名, 单价) VALUES (?, ?, ?)");

bool onServer(const QSqlDatabase& db) {
    return sql::engineOf(db) == sql::Engine::Postgres;
}

} // namespace

namespace {

QByteArray manyArticlesSql(int rows) {
    return (QStringLiteral("INSERT INTO 商品 (商品编号, 商品名, 单价) VALUES ") +
            QStringList(rows, QStringLiteral("(?, ?, ?)")).join(QStringLiteral(", ")))
        .toUtf8();
}

void bindArticle(sqlite3_stmt* statement, int first, const Article& article, const QByteArray& name) {
    sqlite3_bind_double(statement, first, article.number);
    sqlite3_bind_text(statement, first + 1, name.constData(), int(name.size()), SQLITE_STATIC);
    sqlite3_bind_double(statement, first + 2, article.price);
}

} // namespace

// The write lock is taken at the start, so that no later statement of the import can be
// refused for a lock the till holds (it waits instead), and no till adds an article between the
// import's lookup and its commit.
Store::ImportStatements::ImportStatements(const QSqlDatabase& db)
    : cache(db), transaction(db, QStringLiteral("导入商品")),
      addMany(sql::engineOf(db) == sql::Engine::Sqlite
                  ? std::make_unique<SqliteStatement>(sqliteHandle(db), manyArticlesSql(rowsPerAdd).constData(),
                                                      QStringLiteral("导入商品"))
                  : nullptr),
      add(sql::engineOf(db) == sql::Engine::Sqlite
              ? std::make_unique<SqliteStatement>(sqliteHandle(db), addArticleSql.toUtf8().constData(),
                                                  QStringLiteral("导入商品"))
              : nullptr),
      addOnServer(sql::engineOf(db) == sql::Engine::Postgres ? sql::prepared(db, addArticleSql) : QSqlQuery()),
      replace(sql::prepared(db, QStringLiteral("UPDATE 商品 SET 商品名 = ?, 单价 = ? WHERE rowid = "
                                               "(SELECT rowid FROM 商品 WHERE 商品编号 = ? ORDER BY rowid LIMIT 1)"))) {
    if (const QString& lock = sql::dialectOf(db).catalogueLock; !lock.isEmpty())
        runText(db, lock);
}

void Store::ImportStatements::dropStatements() {
    addMany.reset();
    add.reset();
    addOnServer = QSqlQuery();
    replace = QSqlQuery();
}

qint64 Store::articleCount() {
    qint64 result{};
    operation(QStringLiteral("统计商品"), Rerun::Never, [&] {
        QSqlQuery query(db());
        if (!query.exec(QStringLiteral("SELECT count(*) FROM 商品")))
            fail(QStringLiteral("统计商品"), query.lastError());
        query.next();
        result = query.value(0).toLongLong();
    });
    return result;
}

void Store::forEachArticle(const std::function<void(const Article&)>& visit) {
    operation(QStringLiteral("读取商品"), Rerun::Never, [&] {
        if (onServer(db()))
            return forEachArticleOnServer(visit);
        SqliteStatement query(sqliteHandle(db()),
                              "SELECT rowid, 商品编号, 商品名, 单价 FROM 商品 WHERE rowid > ? ORDER BY rowid LIMIT ?",
                              QStringLiteral("读取商品"));
        qint64 after = std::numeric_limits<qint64>::min();
        std::vector<Article> chunk;
        chunk.reserve(readChunk);
        do {
            chunk.clear();
            sqlite3_bind_int64(query.get(), 1, after);
            sqlite3_bind_int(query.get(), 2, readChunk);
            while (query.step()) {
                after = sqlite3_column_int64(query.get(), 0);
                chunk.push_back({query.number(1, QStringLiteral("商品编号")), query.text(2),
                                 query.number(3, QStringLiteral("单价"))});
            }
            // The read ends before the visitor runs: a slow visitor never holds the till up.
            query.reset();
            for (const Article& article : chunk)
                visit(article);
        } while (chunk.size() == size_t(readChunk));
    });
}

std::vector<double> Store::existingGoodsNumbers(const std::vector<double>& sortedNumbers) {
    std::vector<double> result{};
    operation(QStringLiteral("查找商品"), Rerun::Never, [&] {
        if (sortedNumbers.empty()) {
            result = {};
            return;
        }
        // Reading the whole catalogue's numbers is cheaper than one lookup each when the
        // catalogue is not larger than the list.
        if (articleCount() <= qint64(sortedNumbers.size())) {
            result = numbersAmongAll(sortedNumbers);
            return;
        }
        result = numbersLookedUp(sortedNumbers);
    });
    return result;
}

std::vector<double> Store::numbersAmongAll(const std::vector<double>& sortedNumbers) {
    std::vector<double> all;
    if (onServer(db()))
        forEachArticleOnServer([&](const Article& article) { all.push_back(article.number); });
    else
        all = allGoodsNumbers();
    std::sort(all.begin(), all.end());
    std::vector<double> found;
    std::set_intersection(sortedNumbers.begin(), sortedNumbers.end(), all.begin(), all.end(),
                          std::back_inserter(found));
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

std::vector<double> Store::allGoodsNumbers() {
    SqliteStatement query(sqliteHandle(db()), "SELECT rowid, 商品编号 FROM 商品 WHERE rowid > ? ORDER BY rowid LIMIT ?",
                          QStringLiteral("读取商品编号"));
    std::vector<double> all;
    qint64 after = std::numeric_limits<qint64>::min();
    int rows = 0;
    do {
        sqlite3_bind_int64(query.get(), 1, after);
        sqlite3_bind_int(query.get(), 2, readChunk);
        rows = 0;
        while (query.step()) {
            after = sqlite3_column_int64(query.get(), 0);
            all.push_back(query.number(1, QStringLiteral("商品编号")));
            ++rows;
        }
        query.reset();
    } while (rows == readChunk);
    return all;
}

// The same chunks as on SQLite, through Qt.
void Store::forEachArticleOnServer(const std::function<void(const Article&)>& visit) {
    QSqlQuery query = sql::prepared(
        db(), QStringLiteral("SELECT rowid, 商品编号, 商品名, 单价 FROM 商品 WHERE rowid > ? ORDER BY rowid LIMIT ?"));
    query.setForwardOnly(true);
    qint64 after = std::numeric_limits<qint64>::min();
    std::vector<Article> chunk;
    do {
        chunk.clear();
        query.bindValue(0, after);
        query.bindValue(1, readChunk);
        run(query, QStringLiteral("读取商品"));
        while (query.next()) {
            after = query.value(0).toLongLong();
            chunk.push_back({numberIn(query.value(1), QStringLiteral("商品编号")), query.value(2).toString(),
                             numberIn(query.value(3), QStringLiteral("单价"))});
        }
        query.finish();
        for (const Article& article : chunk)
            visit(article);
    } while (chunk.size() == size_t(readChunk));
}

std::vector<double> Store::numbersLookedUp(const std::vector<double>& sortedNumbers) {
    QSqlDatabase db = this->db();
    std::vector<double> found;
    for (size_t start = 0; start < sortedNumbers.size(); start += readChunk) {
        // One read transaction per chunk, unless the import's own transaction is open.
        std::optional<sql::Transaction> read;
        if (!m_import)
            read.emplace(db, QStringLiteral("查找商品"), sql::Transaction::Begin::Deferred);
        const size_t end = std::min(sortedNumbers.size(), start + readChunk);
        for (size_t i = start; i < end; ++i)
            if (findArticle(sortedNumbers[i]))
                found.push_back(sortedNumbers[i]);
        if (read)
            read->commit();
    }
    return found;
}

namespace {

// A page cache that holds a large import's changes until the commit. With SQLite's 2 MiB
// the transaction spills pages into the file midway, which takes the exclusive lock (the till
// could then not even read) and syncs the journal at every spill. Pages are taken as needed.
constexpr int importCacheKiB = 128 * 1024;

} // namespace

namespace sql {

ImportCache::ImportCache(QSqlDatabase db) : m_db(std::move(db)) {
    if (sql::engineOf(m_db) != sql::Engine::Sqlite)
        return;
    QSqlQuery cache(m_db);
    if (!cache.exec(QStringLiteral("PRAGMA cache_size")) || !cache.next())
        fail(QStringLiteral("读取缓存大小"), cache.lastError());
    m_previous = cache.value(0).toInt();
    cache.finish();
    runText(m_db, QStringLiteral("PRAGMA cache_size = %1").arg(-importCacheKiB));
    m_raised = true;
}

ImportCache::~ImportCache() {
    if (!m_raised)
        return;
    QSqlQuery query(m_db);
    query.exec(QStringLiteral("PRAGMA cache_size = %1").arg(m_previous));
}

} // namespace sql

void Store::beginImport() {
    operation(QStringLiteral("开始导入"), Rerun::Never, [&] { m_import = std::make_unique<ImportStatements>(db()); });
}

void Store::addImportedArticle(const Article& article) {
    operation(QStringLiteral("导入商品"), Rerun::Never, [&] {
        if (!m_import->add) {
            QSqlQuery& query = m_import->addOnServer;
            query.bindValue(0, article.number);
            query.bindValue(1, article.name);
            query.bindValue(2, article.price);
            run(query, QStringLiteral("导入商品"));
            return;
        }
        m_import->kept.emplace_back(article, article.name.toUtf8());
        if (int(m_import->kept.size()) == ImportStatements::rowsPerAdd)
            m_import->addKept();
    });
}

// In the order they were given: they take their row identities in that order.
void Store::ImportStatements::addKept() {
    const sql::SqliteStatement::Run many(*addMany);
    if (int(kept.size()) == rowsPerAdd) {
        for (int i = 0; i < rowsPerAdd; ++i)
            bindArticle(addMany->get(), 3 * i + 1, kept[size_t(i)].first, kept[size_t(i)].second);
        addMany->step();
    } else {
        for (const auto& [article, name] : kept) {
            const sql::SqliteStatement::Run one(*add);
            bindArticle(add->get(), 1, article, name);
            add->step();
        }
    }
    kept.clear();
}

bool Store::replaceImportedArticle(const Article& article) {
    bool result{};
    operation(QStringLiteral("更新商品"), Rerun::Never, [&] {
        if (m_import->add)
            m_import->addKept();
        QSqlQuery& query = m_import->replace;
        query.bindValue(0, article.name);
        query.bindValue(1, article.price);
        query.bindValue(2, article.number);
        run(query, QStringLiteral("更新商品"));
        result = query.numRowsAffected() > 0;
    });
    return result;
}

// A commit that fails is rolled back (SQLite may have ended the transaction itself; the
// second rollback then fails harmlessly), and either way the page cache gets its size back.
void Store::commitImport() {
    operation(QStringLiteral("提交导入"), Rerun::Never, [&] {
        const std::unique_ptr<ImportStatements> import = std::move(m_import);
        if (import->add)
            import->addKept();
        import->dropStatements();
        import->transaction.commit();
    });
}

void Store::rollbackImport() {
    m_import.reset();
}
