// returns: what taking goods back costs. open measures the return window opening on a sale of
// 50 lines in a journal of a year (the window made, the sale read with what its returns took,
// the list and the refund filled, the window shown and closed again) beside the bare sqlite3
// queries that read the same sale, its lines and its returns. settle measures the CPU time of
// a return's database work (written as being printed against what the window saw, then
// settled with its refund off the day's takings) beside a sale's of the same 50 lines
// (beginSale and settleSale).
#include "benchshop.h"
#include "cases.h"
#include "journalyear.h"
#include "pairedtiming.h"
#include "shopdata.h"

#include "store/store.h"
#include "support/recordingplatform.h"
#include "terminal/returnwindow.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <ctime>

namespace {

constexpr int saleLines = 50;

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

template <typename Work> double cpuSeconds(Work&& work) {
    const double start = threadCpuSeconds();
    work();
    return threadCpuSeconds() - start;
}

SaleRecord saleOfFiftyLines(const QDateTime& time) {
    SaleRecord sale;
    sale.time = time;
    sale.dayKey = time.date().toString(QStringLiteral("yyyyMMdd"));
    sale.operatorName = QStringLiteral("Default");
    for (int line = 0; line < saleLines; ++line) {
        const qint64 article = shopdata::pendingArticle(1000, saleLines, line);
        sale.lines.append({shopdata::goodsNumber(article), shopdata::articleName(article), double(1 + line % 3),
                           shopdata::price(article)});
        sale.goodsTotal += sale.lines.last().subtotal();
    }
    sale.cash = std::ceil(sale.goodsTotal);
    sale.change = sale.cash - sale.goodsTotal;
    return sale;
}

// The whole sale given back, at its printed prices, in cash.
ReturnRecord wholeReturn(const SaleReturns& sale) {
    ReturnRecord record;
    record.saleNumber = sale.sale.number;
    record.time = QDateTime(QDate::fromString(sale.sale.dayKey, QStringLiteral("yyyyMMdd")), QTime(20, 0));
    record.dayKey = sale.sale.dayKey;
    record.operatorName = QStringLiteral("Default");
    for (qsizetype i = 0; i < sale.sale.lines.size(); ++i) {
        const SaleLine& line = sale.sale.lines.at(i);
        record.lines.append({int(i + 1), line.goodsNumber, line.name, line.quantity, line.price, line.subtotal()});
        record.total += line.subtotal();
    }
    record.cash = record.total;
    return record;
}

// A copy of the year's journal with one more sale of 50 lines, of which one line has already
// been returned; the sale's number.
int journalWithASaleOfFiftyLines(const QString& path, int days) {
    QFile::remove(path);
    if (!QFile::copy(journalyear::cachedJournalDatabase(benchCacheFolder(), days), path))
        throw std::runtime_error("cannot copy the journal database");
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    Store store;
    store.open(path);
    const QDate last = QDate(2026, 1, 1).addDays(days - 1);
    const int number = store.beginSale(saleOfFiftyLines(QDateTime(last, QTime(19, 0))));
    store.settleSale(number, LinePrinter::sentReference, QString());
    const SaleReturns sale = *store.saleReturns(number);
    ReturnRecord first = wholeReturn(sale);
    first.lines = first.lines.mid(0, 1);
    first.total = first.cash = first.lines.first().amount;
    store.settleReturn(*store.beginReturn(first, sale.soFar), LinePrinter::sentReference, QString());
    return number;
}

// The least that shows the sale: it, its lines and its returns' lines, every column read.
int bareSale(sqlite3* db, int number) {
    static const char* const queries[] = {
        "SELECT 单号, 时间, 日期, 操作员, 合计, 现金, 支票, 刷卡, 找零, 状态 FROM 销售单 WHERE 单号 = ?",
        "SELECT 单号, 行号, 商品编号, 商品名, 数量, 单价 FROM 销售明细 WHERE 单号 = ? ORDER BY 行号",
        "SELECT d.原行号, r.状态, d.数量 FROM 退货明细 d JOIN 退货单 r ON r.退货号 = d.退货号 WHERE r.原单号 = ?",
        "SELECT 现金, 支票, 刷卡 FROM 退货单 WHERE 原单号 = ?",
    };
    int rows = 0;
    for (const char* sql : queries) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        sqlite3_bind_int(statement, 1, number);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int column = 0; column < sqlite3_column_count(statement); ++column)
                sqlite3_column_text(statement, column);
            ++rows;
        }
        sqlite3_finalize(statement);
    }
    return rows;
}

void returnsOpen(benchmark::State& state, int days) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("数据库.mdb"));
    const int number = journalWithASaleOfFiftyLines(path, days);
    Store store;
    store.open(path);
    RecordingPlatform seams;
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    PairedTiming timing;
    bool shown = true;
    for (auto _ : state) {
        int rows = 0;
        timing.turn(
            state,
            [&] {
                ReturnWindow window(nullptr, store, seams.platform, std::nullopt);
                // Closed as soon as its loop runs, once it has been shown with the sale.
                QTimer::singleShot(0, &window, [&] {
                    shown = shown && window.isVisible();
                    window.reject();
                });
                window.choose(number);
            },
            [&] { rows = bareSale(db, number); }, [] {});
        shown = shown && rows == 1 + saleLines + 2 && seams.dialogs.shown.isEmpty();
    }
    sqlite3_close(db);
    if (!shown)
        state.SkipWithError("the window did not show the sale, or the bare queries missed rows");
    timing.report(state);
}

void returnsSettle(benchmark::State& state) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("数据库.mdb"));
    Store::createEmpty(path);
    Store store;
    store.open(path);
    const SaleRecord sale = saleOfFiftyLines(QDateTime(QDate(2026, 1, 5), QTime(9, 5, 3)));
    PairedTiming timing;
    bool agreed = store.returnsOn();
    for (auto _ : state) {
        int number = 0;
        const double floorSeconds = cpuSeconds([&] {
            number = store.beginSale(sale);
            store.settleSale(number, LinePrinter::sentReference, QString());
        });
        const SaleReturns returned = *store.saleReturns(number);
        const ReturnRecord record = wholeReturn(returned);
        std::optional<int> begun;
        const double caseSeconds = cpuSeconds([&] {
            begun = store.beginReturn(record, returned.soFar);
            store.settleReturn(*begun, LinePrinter::sentReference, QString());
        });
        agreed = agreed && begun && store.saleReturns(number)->returnable(0) == 0;
        timing.add(state, caseSeconds, floorSeconds);
    }
    if (!agreed)
        state.SkipWithError("the returns were off or a return did not take its lines");
    timing.report(state);
}

} // namespace

void registerReturns(int days) {
    benchmark::RegisterBenchmark(QStringLiteral("returns_open/lines:50/days:%1").arg(days).toUtf8().constData(),
                                 returnsOpen, days)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("returns_settle/lines:50", returnsSettle)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}
