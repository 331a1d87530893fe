// goods_import: a catalogue file imported into an empty shop database, against the same rows
// inserted through bare sqlite3 prepared statements in one transaction.
// goods_export: the whole catalogue written out as CSV, against a bare SELECT written out.
// goods_peak_rss: the peak resident set of a corvane-bench-goods process importing a large
// file and exporting a large shop, against the same for a small one.
#include "benchshop.h"
#include "cases.h"
#include "childprocess.h"
#include "pairedtiming.h"
#include "shopdata.h"

#include "goodsfile/goodsexport.h"
#include "goodsfile/goodsimport.h"
#include "store/store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

// The name is kept as UTF-8 bytes so that bareInsert can bind it without converting inside the
// timed stretch.
struct Row {
    double number;
    QByteArray name;
    double price;
};

// Article i gets the same number and name as line i of cachedCatalogueFile, so the import and its
// floor insert the same goods. The rows are built before the timing loop, and their making counts
// for neither side.
std::vector<Row> generatedRows(qint64 count) {
    std::vector<Row> rows;
    rows.reserve(size_t(count));
    for (qint64 i = 0; i < count; ++i)
        rows.push_back({shopdata::goodsNumber(i), shopdata::articleName(i).toUtf8(), shopdata::price(i)});
    return rows;
}

// The catalogue file of the generated articles, as a spreadsheet program saves it.
QString cachedCatalogueFile(qint64 count) {
    QDir().mkpath(benchCacheFolder());
    const QString path = QDir(benchCacheFolder()).filePath(QStringLiteral("goods-v1-%1.csv").arg(count));
    // An existing file is taken as it is, and only the row count in its name is matched. A change
    // to the generators or to the line format therefore needs a new file name, or the old content
    // goes on being used.
    if (QFileInfo::exists(path))
        return path;
    // Written under another name and moved at the end, so that a run stopped halfway leaves no
    // short file that the exists check above would accept. A leftover partial file is truncated by
    // the "wb" mode.
    const QString partial = path + QStringLiteral(".partial");
    std::FILE* file = std::fopen(QFile::encodeName(partial).constData(), "wb");
    if (!file)
        throw std::runtime_error("cannot write the catalogue file");
    std::fputs("\xEF\xBB\xBF商品编号,商品名称,单价\r\n", file);
    for (qint64 i = 0; i < count; ++i)
        std::fprintf(file, "%s,%s,%.2f\r\n", shopdata::goodsNumberDigits(i).toLatin1().constData(),
                     shopdata::articleName(i).toUtf8().constData(), shopdata::price(i));
    std::fclose(file);
    if (!QFile::rename(partial, path))
        throw std::runtime_error("cannot move the catalogue file into the cache");
    return path;
}

// The turn number keeps the shops of one folder apart. A file left under the same name is removed
// first, so that the database starts without rows.
QString emptyShop(const QTemporaryDir& dir, int turn) {
    const QString path = dir.filePath(QStringLiteral("shop-%1.db").arg(turn));
    QFile::remove(path);
    Store::createEmpty(path);
    return path;
}

// sqlite3_step answers SQLITE_ROW or SQLITE_DONE where the other calls answer SQLITE_OK, so all
// three count as success here. The message has to be read from the connection the failed call
// used.
void check(int status, sqlite3* db) {
    if (status != SQLITE_OK && status != SQLITE_DONE && status != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

sqlite3* bareOpen(const QString& path) {
    sqlite3* db = nullptr;
    check(sqlite3_open(QFile::encodeName(path).constData(), &db), db);
    // The setting belongs to the connection and not to the file, so it is made at each opening.
    check(sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr), db);
    return db;
}

// The floor of the import: the rows inserted as they are, with the program's durability and
// the page cache the import's transaction uses (Store::beginImport).
void bareInsert(const QString& path, const std::vector<Row>& rows) {
    sqlite3* db = bareOpen(path);
    // A negative cache_size counts KiB instead of pages: 131072 KiB are 128 MiB.
    check(sqlite3_exec(db, "PRAGMA cache_size = -131072", nullptr, nullptr, nullptr), db);
    // One transaction around all the rows makes the durable write happen once, at COMMIT, instead
    // of once per row. IMMEDIATE takes the write lock here, before the first insert.
    check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO 商品 (商品编号, 商品名, 单价) VALUES (?, ?, ?)", -1, &insert, nullptr),
          db);
    for (const Row& row : rows) {
        sqlite3_bind_double(insert, 1, row.number);
        // SQLITE_STATIC makes SQLite read the bytes in place without a copy. This holds because
        // rows is not changed and outlives the statement.
        sqlite3_bind_text(insert, 2, row.name.constData(), int(row.name.size()), SQLITE_STATIC);
        sqlite3_bind_double(insert, 3, row.price);
        check(sqlite3_step(insert), db);
        // A statement that has run must be reset before it takes new bindings. The old ones need
        // no clearing, as each round overwrites all three.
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
        // %.15g writes a whole number of up to 15 digits without a decimal point or exponent, and
        // %.2f writes 12.5 as 12.50. The name's pointer is good only until the next step, so it is
        // printed at once.
        std::fprintf(file, "%.15g,%s,%.2f\r\n", sqlite3_column_double(select, 0),
                     reinterpret_cast<const char*>(sqlite3_column_text(select, 1)), sqlite3_column_double(select, 2));
        ++rows;
    }
    std::fclose(file);
    sqlite3_finalize(select);
    sqlite3_close(db);
    return rows;
}

// Opens the file anew, so the count shows what the import left in the database and not what its
// report claims.
qint64 articlesIn(const QString& path) {
    Store store;
    store.open(path);
    return store.articleCount();
}

void goodsImport(benchmark::State& state, qint64 count) {
    const std::vector<Row> rows = generatedRows(count);
    const QString file = cachedCatalogueFile(count);
    QTemporaryDir dir;
    PairedTiming timing;
    int turn = 0;
    ImportReport report;
    for (auto _ : state) {
        // Both sides start from an empty shop of their own in every iteration: the first uses
        // shop-0 for the import and shop-1 for the floor, the second shop-2 and shop-3.
        const QString shop = emptyShop(dir, turn++);
        const double caseSeconds = PairedTiming::seconds([&] { report = importGoods(shop, file, {}); });
        // Checked outside the timed stretch, and before the shop's file is removed.
        const bool complete = report.added == count && articlesIn(shop) == count;
        QFile::remove(shop);
        const QString floorShop = emptyShop(dir, turn++);
        const double floorSeconds = PairedTiming::seconds([&] { bareInsert(floorShop, rows); });
        QFile::remove(floorShop);
        timing.add(state, caseSeconds, floorSeconds);
        // SkipWithError does not leave the loop by itself, hence the break.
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
    // The case reads through this one store, opened before the loop, while the floor's time
    // includes opening and closing its own connection.
    store.open(folder.databasePath(), Store::Access::ReadOnly);
    for (auto _ : state) {
        const double caseSeconds =
            PairedTiming::seconds([&] { report = exportGoods(store, caseFile, TextEncoding::Utf8); });
        const double floorSeconds =
            PairedTiming::seconds([&] { floorRows = bareExport(folder.databasePath(), floorFile); });
        timing.add(state, caseSeconds, floorSeconds);
    }
    // Each iteration overwrites both counts, so this compares those of the last one.
    if (report.articles != count || floorRows != count)
        state.SkipWithError("the export and the floor wrote different numbers of articles");
    state.counters["rows"] = double(count);
    timing.report(state);
}

double mebibytes(long kibibytes) {
    return double(kibibytes) / 1024.0;
}

// The peak of a child that imports the catalogue file of count rows into an empty shop and
// exports the shop again.
long toolPeakRss(qint64 count) {
    QTemporaryDir dir;
    const QString shop = emptyShop(dir, 0);
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/corvane-bench-goods");
    // Import and export run as two processes, so each reports a peak of its own.
    const long import =
        runChild(tool, {QStringLiteral("import"), cachedCatalogueFile(count), QStringLiteral("--db"), shop}).peakRssKiB;
    const long exported = runChild(tool, {QStringLiteral("export"), dir.filePath(QStringLiteral("out.csv")),
                                          QStringLiteral("--db"), shop})
                              .peakRssKiB;
    // A peak of zero or less is taken as not reported; it would otherwise spoil the ratio in
    // goodsMemory.
    if (articlesIn(shop) != count || import <= 0 || exported <= 0)
        throw std::runtime_error("the tool did not import every row or report its peak");
    // The higher of the two stands for the size: peaks of 40960 and 51200 KiB give 51200, shown as
    // 50 MiB.
    return std::max(import, exported);
}

// The result is in the counters, not in the time. A ratio near 1 means that memory does not grow
// with the rows; peaks of 40960 and 61440 KiB give 1.5.
void goodsMemory(benchmark::State& state, qint64 small, qint64 large) {
    for (auto _ : state) {
        const long smallPeak = toolPeakRss(small);
        const long largePeak = toolPeakRss(large);
        state.counters["small_MiB"] = mebibytes(smallPeak);
        state.counters["large_MiB"] = mebibytes(largePeak);
        state.counters["ratio"] = double(largePeak) / double(smallPeak);
    }
}

void registerGoodsCase(const char* name, void (*work)(benchmark::State&, qint64), qint64 rows) {
    benchmark::RegisterBenchmark(QStringLiteral("%1/rows:%2").arg(QLatin1String(name)).arg(rows).toUtf8().constData(),
                                 [work, rows](benchmark::State& state) {
                                     // The helpers report failure by throwing. Caught here, an
                                     // exception marks this one case as failed instead of ending
                                     // the whole run. The captures are by value because the lambda
                                     // runs after registerGoodsCase has returned.
                                     try {
                                         work(state, rows);
                                     } catch (const std::exception& failure) {
                                         state.SkipWithError(failure.what());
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

void registerGoodsMemory(qint64 smallRows, qint64 largeRows) {
    // A single iteration is enough, as it already starts four child processes, an import and an
    // export for each size. No manual time is asked for, because goodsMemory sets none.
    benchmark::RegisterBenchmark(
        QStringLiteral("goods_peak_rss/rows:%1_vs_%2").arg(largeRows).arg(smallRows).toUtf8().constData(),
        [smallRows, largeRows](benchmark::State& state) {
            try {
                goodsMemory(state, smallRows, largeRows);
            } catch (const std::exception& failure) {
                state.SkipWithError(failure.what());
            }
        })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}
