// The search of the goods by name keywords, and the index of the names that serves it.
#include "core/failure.h"
#include "store/engine.h"
#include "store/journalschema.h"
#include "store/sqlitestatement.h"
#include "store/sqlsupport.h"
#include "store/store.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using sql::connection;
using sql::prepared;
using sql::run;
using sql::Walk;

int countOf(const QSqlDatabase& db, const QString& text) {
    QSqlQuery query = prepared(db, text);
    run(query, QStringLiteral("查找商品名称索引"));
    query.next();
    return query.value(0).toInt();
}

// A one-time step of the till's start-up that can take a while on a large catalogue: said on
// the log as it begins and when it is done.
void logLine(const QString& line) {
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

void addNameIndex(const QSqlDatabase& db, bool partsPresent) {
    const sql::Dialect& dialect = sql::dialectOf(db);
    const int articles = countOf(db, QStringLiteral("SELECT count(*) FROM 商品"));
    logLine(QStringLiteral("正在建立商品名称索引 (%1 个商品) ...").arg(articles));
    QElapsedTimer timer;
    timer.start();
    sql::Transaction transaction(db, QStringLiteral("建立商品名称索引"));
    // A part found alone may be stale: the index is made again whole.
    if (partsPresent) {
        for (const QString& statement : dialect.dropNameIndex)
            sql::runText(db, statement);
    }
    for (const QString& statement : dialect.nameIndexSchema)
        sql::runText(db, statement);
    if (!dialect.fillNameIndex.isEmpty())
        sql::runText(db, dialect.fillNameIndex);
    transaction.commit();
    logLine(QStringLiteral("商品名称索引已建立: %1 个商品, %2 秒")
                .arg(articles)
                .arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1));
}

// The runs of the pattern that LIKE matches character for character: what lies between its
// wildcards "%" and "_".
QStringList literalRuns(const QString& pattern) {
    QStringList runs;
    QString current;
    for (QChar c : pattern) {
        if (c == u'%' || c == u'_') {
            if (!current.isEmpty())
                runs << current;
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        runs << current;
    return runs;
}

// The n-grams the index must hold for a name that holds the run: its character when it is
// one, else each pair of neighbouring characters.
QStringList gramsOfRun(const QString& run) {
    const QList<uint> characters = run.toUcs4();
    if (characters.size() == 1)
        return {run};
    QStringList grams;
    for (qsizetype i = 0; i + 1 < characters.size(); ++i)
        grams << QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData() + i), 2);
    return grams;
}

// Below this many articles the index answers any set of n-grams at once.
constexpr qint64 sampledFrom = 65536;
// An n-gram's list is sampled at both ends for so many hits.
constexpr int sampledHits = 64;
// Checking a hit against the pattern (its article read, its name compared) costs about
// as much as reading this many entries of the index's lists.
constexpr double checkCost = 128;

// A guess at the length of an n-gram's list from the rowids its first and its last hits
// span: reading them costs what reading a short list costs, however long the list is. A
// list shorter than the sample is counted.
double guessedHits(sql::SqliteStatement& first, sql::SqliteStatement& last, const QString& token, qint64 lastRow) {
    qint64 hits = 0;
    qint64 reached = 0;
    {
        const sql::SqliteStatement::Run once(first);
        first.bindText(1, token);
        first.bind(2, sampledHits);
        first.step();
        hits = first.integer(0);
        reached = first.integer(1);
    }
    if (hits < sampledHits)
        return double(hits);
    qint64 from = 0;
    {
        const sql::SqliteStatement::Run once(last);
        last.bindText(1, token);
        last.bind(2, sampledHits);
        last.step();
        from = last.integer(0);
    }
    const qint64 spanned = std::max<qint64>(1, reached + (lastRow - from + 1));
    return std::min(double(lastRow), 2.0 * sampledHits * double(lastRow) / double(spanned));
}

// The n-grams worth asking the index for. Every n-gram asked for is a list the index walks
// in step with the others, and in a large catalogue the common ones (a size, a place) hold
// a fifth of all names: the rarest n-gram is asked for, and the next rarest only while its
// list is short against the checks it would save. The rest are left to the LIKE.
QStringList selectiveTokens(sqlite3* handle, const QStringList& tokens) {
    if (tokens.size() <= 2)
        return tokens;
    sql::SqliteStatement highest(handle, "SELECT max(rowid) FROM 商品", QStringLiteral("查找商品名称"));
    qint64 lastRow = 0;
    {
        const sql::SqliteStatement::Run once(highest);
        if (highest.step())
            lastRow = highest.integer(0);
    }
    if (lastRow < sampledFrom)
        return tokens;
    sql::SqliteStatement first(handle,
                               "SELECT count(*), max(rowid) FROM (SELECT rowid FROM 商品名索引 "
                               "WHERE 商品名索引 MATCH ?1 ORDER BY rowid LIMIT ?2)",
                               QStringLiteral("查找商品名称"));
    sql::SqliteStatement last(handle,
                              "SELECT min(rowid) FROM (SELECT rowid FROM 商品名索引 "
                              "WHERE 商品名索引 MATCH ?1 ORDER BY rowid DESC LIMIT ?2)",
                              QStringLiteral("查找商品名称"));
    struct Guessed {
        QString token;
        double hits;
    };
    std::vector<Guessed> guessed;
    for (const QString& token : tokens)
        guessed.push_back({token, guessedHits(first, last, token, lastRow)});
    std::stable_sort(guessed.begin(), guessed.end(),
                     [](const Guessed& a, const Guessed& b) { return a.hits < b.hits; });
    QStringList chosen{guessed.front().token};
    // The hits expected of the n-grams chosen so far, were they found apart from each other.
    double expected = guessed.front().hits;
    for (size_t i = 1; i < guessed.size() && guessed[i].hits <= checkCost * expected; ++i) {
        chosen << guessed[i].token;
        expected *= guessed[i].hits / double(lastRow);
    }
    return chosen;
}

template <typename Rows> Article articleOf(const Rows& row) {
    return {row.number(1, QStringLiteral("商品编号")), row.text(2), row.number(3, QStringLiteral("单价"))};
}

} // namespace

void Store::openNameIndex(Access access) {
    const QSqlDatabase db = this->db();
    const sql::Dialect& dialect = sql::dialectOf(db);
    const int present = countOf(db, dialect.countNameIndexParts);
    m_nameIndex = present == dialect.nameIndexParts;
    if (m_nameIndex || access == Access::ReadOnly)
        return;
    try {
        keepCopyBeforeSchemaChange();
        addNameIndex(db, present > 0);
        m_nameIndex = true;
    } catch (const Failure& failure) {
        // The search reads every name, as it does on a database that cannot be written.
        logLine(QStringLiteral("未能建立商品名称索引, 查号逐个比较商品名称: ") + failure.message());
    }
}

// The index's query for a pattern: n-grams of its literal runs, written as the index writes
// them (the engine's lower() and hex() of the text), and the names too long to be indexed.
// Empty when the pattern has no literal character: then every name is read. The hits are
// checked with the pattern's LIKE, so the n-grams asked for need only narrow the names down.
QString Store::gramsMatch(const QString& pattern) {
    const QStringList runs = literalRuns(pattern);
    if (runs.isEmpty())
        return {};
    sqlite3* handle = sql::sqliteHandle(db());
    sql::SqliteStatement token(handle, "SELECT hex(lower(?))", QStringLiteral("查找商品名称"));
    QStringList tokens;
    for (const QString& run : runs) {
        for (const QString& gram : gramsOfRun(run)) {
            const sql::SqliteStatement::Run once(token);
            token.bindText(1, gram);
            token.step();
            tokens << u'"' + token.text(0) + u'"';
        }
    }
    tokens.removeDuplicates();
    return u'(' + selectiveTokens(handle, tokens).join(u' ') + QStringLiteral(") OR long");
}

QList<Store::RowId> Store::articleRowsNamedLike(const QString& pattern) {
    QList<RowId> result{};
    operation(QStringLiteral("查找商品名称"), Rerun::Reads, [&] {
        const QSqlDatabase db = this->db();
        const QString match = m_nameIndex && sql::dialectOf(db).nameIndexMatchesGrams ? gramsMatch(pattern) : QString();
        QList<RowId> rows;
        if (!match.isEmpty()) {
            sql::SqliteStatement query(sql::sqliteHandle(db),
                                       "SELECT rowid FROM 商品 WHERE rowid IN "
                                       "(SELECT rowid FROM 商品名索引 WHERE 商品名索引 MATCH ?) "
                                       "AND 商品名 LIKE ? ORDER BY rowid",
                                       QStringLiteral("查找商品名称"));
            query.bindText(1, match);
            query.bindText(2, pattern);
            while (query.step())
                rows.append(query.integer(0));
            result = rows;
            return;
        }
        QSqlQuery query = prepared(db, QStringLiteral("SELECT rowid FROM 商品 WHERE 商品名 LIKE ? ORDER BY rowid"),
                                   Walk::ForwardOnly);
        query.bindValue(0, pattern);
        run(query, QStringLiteral("查找商品名称"));
        while (query.next())
            rows.append(query.value(0).toLongLong());
        result = rows;
    });
    return result;
}

QList<std::pair<Store::RowId, Article>> Store::articlesOfRows(const QList<RowId>& rows) {
    QList<std::pair<RowId, Article>> result{};
    operation(QStringLiteral("读取商品"), Rerun::Reads, [&] {
        if (rows.size() > articlesPerPage)
            throw Failure(QStringLiteral("数据库错误: 读取商品\n一次读取的商品太多"));
        const QString places = QStringList(articlesPerPage, QStringLiteral("?")).join(u',');
        QSqlQuery query = prepared(db(),
                                   QStringLiteral("SELECT rowid, 商品编号, 商品名, 单价 FROM 商品 WHERE rowid IN (") +
                                       places + QStringLiteral(") ORDER BY rowid"),
                                   Walk::ForwardOnly);
        for (int i = 0; i < articlesPerPage; ++i)
            query.bindValue(i, i < rows.size() ? QVariant(rows.at(i)) : QVariant(QMetaType(QMetaType::LongLong)));
        run(query, QStringLiteral("读取商品"));
        QList<std::pair<RowId, Article>> found;
        sql::QtRows row(query);
        while (row.step())
            found.append({row.integer(0), articleOf(row)});
        result = found;
    });
    return result;
}

QList<Article> Store::articlesNamedLike(const QString& pattern) {
    const QList<RowId> rows = articleRowsNamedLike(pattern);
    QList<Article> articles;
    articles.reserve(rows.size());
    for (qsizetype first = 0; first < rows.size(); first += articlesPerPage) {
        for (const auto& [row, article] : articlesOfRows(rows.mid(first, articlesPerPage)))
            articles.append(article);
    }
    return articles;
}
