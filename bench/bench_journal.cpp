// journal: what the sales journal costs. settle measures the CPU time of a settlement's
// database work with the journal (the sale written as being printed, then settled with its
// takings and the pending lines deleted) beside the same work without it (takings and
// delete). day runs corvane-sales day over a year of journal beside the bare queries that
// read the same day's sales and lines.
#include "benchshop.h"
#include "cases.h"
#include "journalyear.h"
#include "pairedtiming.h"
#include "shopdata.h"

#include "sales/salestool.h"
#include "store/store.h"
#include "support/fakeclock.h"
#include "support/recordingprinter.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <cstdio>
#include <ctime>

#include <unistd.h>

namespace {

// The clock counts only what the calling thread spends on the processor, so time spent blocked, as
// in waiting for the disk, is left out. 2 s and 500000000 ns give 2.5.
double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Work that the callable hands to another thread is not counted.
template <typename Work> double cpuSeconds(Work&& work) {
    const double start = threadCpuSeconds();
    work();
    return threadCpuSeconds() - start;
}

// Builds the sale from the lines pending for Default at this moment, so the pending lines have to
// be put in place before the call. Time and dayKey are fixed and name the same day, which
// chainSettle relies on when it counts that day's records.
SaleRecord saleOf(Store& store) {
    SaleRecord sale;
    sale.time = QDateTime(QDate(2026, 1, 5), QTime(9, 5, 3));
    sale.dayKey = QStringLiteral("20260105");
    sale.operatorName = QStringLiteral("Default");
    for (const PendingLine& line : store.pendingLines(QStringLiteral("Default"))) {
        // A pending line whose article is not found still becomes a line of the sale, with an
        // empty name and price 0, and adds nothing to the total.
        const double price = line.article ? line.article->price : 0;
        sale.lines.append({line.number, line.article ? line.article->name : QString(), line.quantity, price});
        // A quantity of 2 at 12.50 adds 25.00.
        sale.goodsTotal += line.quantity * price;
    }
    // Cash is set far above the total, so that the change stays positive: a total of 625 leaves
    // 999375.
    sale.cash = 1000000;
    sale.change = sale.cash - sale.goodsTotal;
    return sale;
}

// Case and floor work on the same shop through the same store. Each side deletes the pending
// lines, so they are written again before each, outside the measured time.
void journalSettle(benchmark::State& state, int lines) {
    ShopFolder folder(1000);
    Store store;
    store.open(folder.databasePath());
    BareShop bare(folder.databasePath());
    QList<double> numbers;
    // The 1000 here has to match the size of the ShopFolder above, so that the numbers belong to
    // articles the shop has.
    for (int line = 0; line < lines; ++line)
        numbers.append(shopdata::goodsNumber(shopdata::pendingArticle(1000, lines, line)));
    PairedTiming timing;
    // Starts from whether the journal is on at all: without it the case would do no journal work
    // and the comparison would mean nothing.
    bool agreed = store.journalOn();
    for (auto _ : state) {
        bare.replacePendingLines(QStringLiteral("Default"), numbers);
        // Read before the measurement starts, since reading the pending lines is part of neither
        // side. The floor below uses the same sale, so both add the same takings to the same day.
        const SaleRecord sale = saleOf(store);
        const double caseSeconds = cpuSeconds([&] {
            // settleSale needs the number that beginSale gives out, so the two cannot change
            // places.
            const int number = store.beginSale(sale);
            store.settleSale(number, LinePrinter::sentReference, QString());
        });
        agreed = agreed && store.pendingLineCount(QStringLiteral("Default")) == 0;
        bare.replacePendingLines(QStringLiteral("Default"), numbers);
        const double floorSeconds = cpuSeconds([&] {
            store.addTakings(sale.dayKey, sale.goodsTotal);
            store.deletePendingLines(sale.operatorName);
        });
        timing.add(state, caseSeconds, floorSeconds);
    }
    if (!agreed)
        state.SkipWithError("the journal was off or a settlement left pending lines");
    timing.report(state);
}

// A shop whose database cannot take the journal's chain: a table of that name that is not it
// leaves the chain off, as a database that cannot be given a table runs without it.
void withoutChain(const QString& databasePath) {
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(databasePath).constData(), &db);
    // The tables are dropped first because CREATE TABLE fails on a name in use, and sqlite3_exec
    // stops at the first statement that fails. The result is not looked at here; chainSettle asks
    // chainOn() instead.
    sqlite3_exec(db, "DROP TABLE 校验链; DROP TABLE 校验链起点; CREATE TABLE 校验链 (x)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The CPU time of a settlement's database work with the chain (the sale read back, hashed and
// linked in the transaction that settles it) beside the same on a shop whose chain is off.
void chainSettle(benchmark::State& state, int lines) {
    // Two shops of the same size, one for each side, since the chain is on or off for a whole
    // database.
    ShopFolder chained(1000);
    ShopFolder unchained(1000);
    // Has to come before the store opens this file, so that the store meets the replaced table
    // when it opens.
    withoutChain(unchained.databasePath());
    Store withChain;
    withChain.open(chained.databasePath());
    Store withoutIt;
    withoutIt.open(unchained.databasePath());
    BareShop bareChained(chained.databasePath());
    BareShop bareUnchained(unchained.databasePath());
    QList<double> numbers;
    for (int line = 0; line < lines; ++line)
        numbers.append(shopdata::goodsNumber(shopdata::pendingArticle(1000, lines, line)));
    PairedTiming timing;
    // Both halves matter: a chain that is off in the case, or on in the floor, would leave no
    // difference to measure.
    bool agreed = withChain.chainOn() && !withoutIt.chainOn();
    // Only beginSale and settleSale are measured; gathering the sale from the pending lines
    // happens before the clock starts.
    const auto settle = [](Store& store) {
        const SaleRecord sale = saleOf(store);
        return cpuSeconds([&] { store.settleSale(store.beginSale(sale), LinePrinter::sentReference, QString()); });
    };
    for (auto _ : state) {
        bareChained.replacePendingLines(QStringLiteral("Default"), numbers);
        bareUnchained.replacePendingLines(QStringLiteral("Default"), numbers);
        // The order follows the parity of turns(): on an even count the chained shop settles
        // first, on an odd one second, so that being first or second favours neither side.
        const bool chainFirst = timing.turns() % 2 == 0;
        double caseSeconds = 0;
        double floorSeconds = 0;
        if (chainFirst)
            caseSeconds = settle(withChain);
        floorSeconds = settle(withoutIt);
        if (!chainFirst)
            caseSeconds = settle(withChain);
        timing.add(state, caseSeconds, floorSeconds);
    }
    const std::optional<int> last = withChain.lastSaleNumber();
    // The day's records are compared with the last sale number: after sale 12 there must be 12.
    // This works only while every sale of this shop falls on that one day and the numbers run from
    // 1. The test of last comes first because an empty optional must not be read.
    agreed = agreed && last && withChain.chainOfDay(QStringLiteral("20260105")).records == *last;
    if (!agreed)
        state.SkipWithError("the chain was not on in the case, or not off in the floor, or missed a sale");
    timing.report(state);
}

// corvane-sales with these arguments, as its main runs it; what it says goes to out.
int runSalesTool(RecordingPrinter& printer, const FakeClock& clock, const QStringList& arguments, QString& out) {
    // What the tool writes to its error stream is dropped, so a failure reaches the caller only
    // through the status and through text absent from out.
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    SalesTool tool{QString(), printer, clock, outStream, errStream};
    const int status = tool.run(arguments);
    outStream.flush();
    return status;
}

// The least that answers the day: its sales and their lines, every column read.
int bareDay(sqlite3* db, const QByteArray& dayKey) {
    // Each query has exactly one placeholder, the day, so the loop below can bind them all alike.
    // A query added here must keep to that.
    static const char* const queries[] = {
        "SELECT 单号, 时间, 日期, 操作员, 合计, 现金, 支票, 刷卡, 找零, 状态 FROM 销售单 WHERE 日期 = ?",
        "SELECT 单号, 商品编号, 商品名, 数量, 单价 FROM 销售明细 WHERE 单号 IN "
        "(SELECT 单号 FROM 销售单 WHERE 日期 = ?) ORDER BY 单号, 行号",
        "SELECT 销售额 FROM 业绩 WHERE 日期 = ? LIMIT 1",
    };
    // Counts the rows of all three queries together; journalDay checks the sum.
    int rows = 0;
    for (const char* sql : queries) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        sqlite3_bind_text(statement, 1, dayKey.constData(), int(dayKey.size()), SQLITE_STATIC);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            // Stepping alone does not hand over the values, so each column is asked for as text,
            // to make the floor pay for reading it.
            for (int column = 0; column < sqlite3_column_count(statement); ++column)
                sqlite3_column_text(statement, column);
            ++rows;
        }
        sqlite3_finalize(statement);
    }
    return rows;
}

void journalDay(benchmark::State& state, int days) {
    const QString path = journalyear::cachedJournalDatabase(benchCacheFolder(), days);
    const QString day = journalyear::middleDay(days);
    sqlite3* db = nullptr;
    // The floor keeps this one read-only connection for all iterations, while the tool is given
    // the path on each run.
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    RecordingPrinter printer;
    const FakeClock clock;
    PairedTiming timing;
    bool answered = true;
    for (auto _ : state) {
        QString out;
        int status = -1;
        const double caseSeconds = PairedTiming::seconds([&] {
            status = runSalesTool(printer, clock, {QStringLiteral("--db"), path, QStringLiteral("day"), day}, out);
        });
        // The 300 is written out in the expected text and has to stay in step with
        // journalyear::salesPerDay, which the row count below uses.
        answered = answered && status == 0 && out.contains(QStringLiteral("销售单数: 300")) &&
                   out.contains(QStringLiteral("与销售记录相符"));
        int rows = 0;
        const double floorSeconds = PairedTiming::seconds([&] { rows = bareDay(db, day.toUtf8()); });
        // One row for each sale, one for each of its lines, and the single row of takings: 300
        // sales of 5 lines would give 300 * 6 + 1 = 1801.
        answered = answered && rows == journalyear::salesPerDay * (1 + journalyear::linesPerSale) + 1;
        timing.add(state, caseSeconds, floorSeconds);
    }
    sqlite3_close(db);
    if (!answered)
        state.SkipWithError("the report did not show the day's 300 sales agreeing with 业绩");
    timing.report(state);
}

// The least that reads what verify reads: every link, sale and line, every column, and the
// takings by day.
int bareChain(sqlite3* db) {
    // None of these has a placeholder: they read whole tables, so nothing is bound before
    // stepping.
    static const char* const queries[] = {
        "SELECT 序号, 类别, 单号, 日期, 上一校验, 校验 FROM 校验链 ORDER BY 序号",
        "SELECT 单号, 时间, 日期, 操作员, 合计, 现金, 支票, 刷卡, 找零, 店名, 附言, 状态, 打印作业, 说明 FROM 销售单 "
        "ORDER BY 单号",
        "SELECT 单号, 商品编号, 商品名, 数量, 单价 FROM 销售明细 ORDER BY 单号, 行号",
        "SELECT 日期, 销售额 FROM 业绩",
    };
    int rows = 0;
    for (const char* sql : queries) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int column = 0; column < sqlite3_column_count(statement); ++column)
                sqlite3_column_text(statement, column);
            ++rows;
        }
        sqlite3_finalize(statement);
    }
    return rows;
}

// corvane-sales verify over the whole journal beside the bare reads of the same rows.
void chainVerify(benchmark::State& state, int days) {
    const QString path = journalyear::cachedJournalDatabase(benchCacheFolder(), days);
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    RecordingPrinter printer;
    const FakeClock clock;
    PairedTiming timing;
    bool intact = true;
    // One record for each sale and one more: 365 days of 300 sales would give 109501. The tool's
    // output is searched for exactly this number.
    const int records = days * journalyear::salesPerDay + 1;
    for (auto _ : state) {
        QString out;
        int status = -1;
        const double caseSeconds = PairedTiming::seconds([&] {
            status = runSalesTool(printer, clock, {QStringLiteral("--db"), path, QStringLiteral("verify")}, out);
        });
        // The exit status alone would not show how much was checked, so the counts of records and
        // of days must appear in the text as well.
        intact = intact && status == 0 && out.contains(QStringLiteral("检查了 %1 条记录").arg(records)) &&
                 out.contains(QStringLiteral("业绩: %1 天与校验链中的记录相符").arg(days));
        int rows = 0;
        const double floorSeconds = PairedTiming::seconds([&] { rows = bareChain(db); });
        // bareChain adds sales, lines and takings to the links it counts, so a sum no larger than
        // the number of records means that some table was not read.
        intact = intact && rows > records;
        timing.add(state, caseSeconds, floorSeconds);
    }
    sqlite3_close(db);
    if (!intact)
        state.SkipWithError("verify did not find the whole journal intact");
    timing.report(state);
}

// The least that writes the same export: the month's settled lines with their sales, every
// column read, written as CSV lines with fprintf and synced, as the tool's file is.
int bareExport(sqlite3* db, const QByteArray& from, const QByteArray& to, const QByteArray& path) {
    // BETWEEN takes in both end days, and days written as yyyyMMdd sort as text in date order. The
    // join gives one row per item line, so a sale without lines gives none, and sales in another
    // state are left out.
    const char* const sql =
        "SELECT s.单号, s.时间, s.日期, s.操作员, l.行号, l.商品编号, l.商品名, l.数量, l.单价 "
        "FROM 销售单 s JOIN 销售明细 l ON l.单号 = s.单号 WHERE s.日期 BETWEEN ? AND ? AND s.状态 = '已结算' "
        "ORDER BY s.单号, l.行号";
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, from.constData(), int(from.size()), SQLITE_STATIC);
    sqlite3_bind_text(statement, 2, to.constData(), int(to.size()), SQLITE_STATIC);
    FILE* out = std::fopen(path.constData(), "wb");
    std::fputs("\xEF\xBB\xBF单号,时间,日期,操作员,行号,商品编号,商品名,数量,单价,小计\r\n", out);
    int rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        // Columns count from 0 in the order of the SELECT list, so 7 is the quantity and 8 the
        // price. A change to that list has to be carried over to the indexes here and below.
        const double quantity = sqlite3_column_double(statement, 7);
        const double price = sqlite3_column_double(statement, 8);
        // The last field is worked out here and not read: 3 at 12.50 gives 37.50. %g writes a
        // quantity of 3 as 3 and one and a half as 1.5, and %.0f writes the goods number without
        // decimals.
        std::fprintf(out, "%d,%s,%s,%s,%d,%.0f,%s,%g,%.2f,%.2f\r\n", sqlite3_column_int(statement, 0),
                     sqlite3_column_text(statement, 1), sqlite3_column_text(statement, 2),
                     sqlite3_column_text(statement, 3), sqlite3_column_int(statement, 4),
                     sqlite3_column_double(statement, 5), sqlite3_column_text(statement, 6), quantity, price,
                     quantity * price);
        ++rows;
    }
    sqlite3_finalize(statement);
    // fsync covers only what has reached the system, so the stdio buffer must be flushed first;
    // the other way round, the last lines could miss the sync.
    std::fflush(out);
    fsync(fileno(out));
    std::fclose(out);
    return rows;
}

// corvane-sales export of one month of the journal beside the bare export.
void journalExport(benchmark::State& state, int days) {
    const QString path = journalyear::cachedJournalDatabase(benchCacheFolder(), days);
    const QString from = journalyear::middleDay(days);
    // Both ends belong to the range, so adding 29 days makes a month of 30: from 20260110 it runs
    // to 20260208.
    const QString to =
        QDate::fromString(from, QStringLiteral("yyyyMMdd")).addDays(29).toString(QStringLiteral("yyyyMMdd"));
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QTemporaryDir folder;
    const QString csv = folder.filePath(QStringLiteral("sales.csv"));
    const QString bareCsv = folder.filePath(QStringLiteral("bare.csv"));
    RecordingPrinter printer;
    const FakeClock clock;
    PairedTiming timing;
    bool agreed = true;
    for (auto _ : state) {
        QString out;
        int status = -1;
        const double caseSeconds = PairedTiming::seconds([&] {
            status = runSalesTool(printer, clock,
                                  {QStringLiteral("--db"), path, QStringLiteral("export"), from, to, csv}, out);
        });
        int rows = 0;
        const double floorSeconds = PairedTiming::seconds(
            [&] { rows = bareExport(db, from.toUtf8(), to.toUtf8(), QFile::encodeName(bareCsv)); });
        // The two files are not compared with each other. It is enough that the tool succeeded and
        // wrote a file that is not empty, and that the floor found settled lines in the month.
        agreed = agreed && status == 0 && rows > 0 && QFileInfo(csv).size() > 0;
        timing.add(state, caseSeconds, floorSeconds);
    }
    sqlite3_close(db);
    if (!agreed)
        state.SkipWithError("the export failed or the month had no sales");
    timing.report(state);
}

} // namespace

// The number of days sets the size of the journal for the verify, day and export cases, which ask
// for the same cached database. The settle cases make small shops of their own and do not depend
// on it.
void registerJournal(int days) {
    // The time is set by hand because these settle cases compare CPU seconds of the database calls
    // alone, without the refilling of pending lines in each iteration.
    benchmark::RegisterBenchmark("journal_settle/lines:50", journalSettle, 50)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    // Run with 5 lines and with 50, so that the part of the chain's cost that grows with the lines
    // can be told from the part each sale pays.
    benchmark::RegisterBenchmark("chain_settle/lines:5", chainSettle, 5)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("chain_settle/lines:50", chainSettle, 50)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(QStringLiteral("chain_verify/days:%1").arg(days).toUtf8().constData(), chainVerify,
                                 days)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(QStringLiteral("journal_day/days:%1").arg(days).toUtf8().constData(), journalDay, days)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(QStringLiteral("journal_export/days:%1/month").arg(days).toUtf8().constData(),
                                 journalExport, days)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}
