// goods_import: a catalogue file imported into an empty shop database, against the same rows
// inserted through bare sqlite3 prepared statements in one transaction.
// goods_export: the whole catalogue written out as CSV, against a bare SELECT written out.
#include "benchshop.h"
#include "cases.h"
#include "pairedtiming.h"
#include "shopdata.h"

#include "core/failure.h"
#include "goodsfile/goodsexport.h"
#include "goodsfile/goodsimport.h"
#include "store/store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

struct Row {
    double number;
    QByteArray name;
    double price;
};

std::vector<Row> generatedRows(qint64 count) {
    std::vector<Row> rows;
    rows.reserve(size_t(count));
    for (qint64 i = 0; i < count; ++i)
        rows.push_back({shopdata::goodsNumber(i), shopdata::articleName(i).toUtf8(), shopdata::price(i)});
    return rows;
}

// The catalogue file of the generated articles, as a spreadsheet program saves it.
QString cachedCatalogueFile(qint64 count, const std::vector<Row>& rows) {
    QDir().mkpath(benchCacheFolder());
    const QString path = QDir(benchCacheFolder()).filePath(QStringLiteral("goods-v1-%1.csv").arg(count));
    if (QFileInfo::exists(path))
        return path;
    const QString partial = path + QStringLiteral(".partial");
    std::FILE* file = std::fopen(QFile::encodeName(partial).constData(), "wb");
    if (!file)
        throw std::runtime_error("cannot write the catalogue file");
    std::fputs("\xEF\xBB\xBF商品编号,商品名称,单价\r\n", file);
    for (const Row& row : rows)
        std::fprintf(file, "%.0f,%s,%.2f\r\n", row.number, row.name.constData(), row.price);
    std::fclose(file);
    if (!QFile::rename(partial, path))
        throw std::runtime_error("cannot move the catalogue file into the cache");
    return path;
}

QString emptyShop(const QTemporaryDir& dir, int turn) {
    const QString path = dir.filePath(QStringLiteral("shop-%1.db").arg(turn));
    QFile::remove(path);
    Store::createEmpty(path);
    return path;
}

void check(int status, sqlite3* db) {
    if (status != SQLITE_OK && status != SQLITE_DONE && status != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

sqlite3* bareOpen(const QString& path) {
    sqlite3* db = nullptr;
    check(sqlite3_open(QFile::encodeName(path).constData(), &db), db);
    check(sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr), db);
    return db;
}

// The floor of the import: the rows inserted as they are, with the program's durability and
// the page cache the import's transaction uses (Store::beginImport).
void bareInsert(const QString& path, const std::vector<Row>& rows) {
    sqlite3* db = bareOpen(path);
    check(sqlite3_exec(db, "PRAGMA cache_size = -131072", nullptr, nullptr, nullptr), db);
    check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO 商品 (商品编号, 商品名, 单价) VALUES (?, ?, ?)", -1, &insert, nullptr),
          db);
    for (const Row& row : rows) {
        sqlite3_bind_double(insert, 1, row.number);
        sqlite3_bind_text(insert, 2, row.name.constData(), int(row.name.size()), SQLITE_STATIC);
        sqlite3_bind_double(insert, 3, row.price);
        check(sqlite3_step(insert), db);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

// The floor of the export: every row selected and printed as a CSV line.
qint64 bareExport(const QString& database, const QString& path) {
    sqlite3* db = bareOpen(database);
    sqlite3_stmt* select = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT 商品编号, 商品名, 单价 FROM 商品", -1, &select, nullptr), db);
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    std::fputs("\xEF\xBB\xBF商品编号,商品名,单价\r\n", file);
    qint64 rows = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
        std::fprintf(file, "%.15g,%s,%.2f\r\n", sqlite3_column_double(select, 0),
                     reinterpret_cast<const char*>(sqlite3_column_text(select, 1)), sqlite3_column_double(select, 2));
        ++rows;
    }
    std::fclose(file);
    sqlite3_finalize(select);
    sqlite3_close(db);
    return rows;
}

qint64 articlesIn(const QString& path) {
    Store store;
    store.open(path);
    return store.articleCount();
}

void goodsImport(benchmark::State& state, qint64 count) {
    const std::vector<Row> rows = generatedRows(count);
    const QString file = cachedCatalogueFile(count, rows);
    QTemporaryDir dir;
    PairedTiming timing;
    int turn = 0;
    ImportReport report;
    for (auto _ : state) {
        const QString shop = emptyShop(dir, turn++);
        double caseSeconds = 0;
        {
            Store store;
            store.open(shop);
            caseSeconds = PairedTiming::seconds([&] { report = importGoods(store, file, {}); });
        }
        const bool complete = report.added == count && articlesIn(shop) == count;
        QFile::remove(shop);
        const QString floorShop = emptyShop(dir, turn++);
        const double floorSeconds = PairedTiming::seconds([&] { bareInsert(floorShop, rows); });
        QFile::remove(floorShop);
        timing.add(state, caseSeconds, floorSeconds);
        if (!complete) {
            state.SkipWithError("the import did not take every row");
            break;
        }
    }
    state.counters["rows"] = double(count);
    timing.report(state);
}

void goodsExport(benchmark::State& state, qint64 count) {
    ShopFolder folder(count);
    QTemporaryDir dir;
    const QString caseFile = dir.filePath(QStringLiteral("case.csv"));
    const QString floorFile = dir.filePath(QStringLiteral("floor.csv"));
    PairedTiming timing;
    ExportReport report;
    qint64 floorRows = 0;
    Store store;
    store.open(folder.databasePath());
    for (auto _ : state) {
        const double caseSeconds =
            PairedTiming::seconds([&] { report = exportGoods(store, caseFile, TextEncoding::Utf8); });
        const double floorSeconds =
            PairedTiming::seconds([&] { floorRows = bareExport(folder.databasePath(), floorFile); });
        timing.add(state, caseSeconds, floorSeconds);
    }
    if (report.articles != count || floorRows != count)
        state.SkipWithError("the export and the floor wrote different numbers of articles");
    state.counters["rows"] = double(count);
    timing.report(state);
}

void registerGoodsCase(const char* name, void (*work)(benchmark::State&, qint64), qint64 rows) {
    benchmark::RegisterBenchmark(QStringLiteral("%1/rows:%2").arg(QLatin1String(name)).arg(rows).toUtf8().constData(),
                                 [work, rows](benchmark::State& state) {
                                     try {
                                         work(state, rows);
                                     } catch (const Failure& failure) {
                                         state.SkipWithError(failure.message().toUtf8().constData());
                                     }
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace

void registerGoodsImport(qint64 rows) {
    registerGoodsCase("goods_import", goodsImport, rows);
}

void registerGoodsExport(qint64 rows) {
    registerGoodsCase("goods_export", goodsExport, rows);
}
