// server: the shop database on a local PostgreSQL server beside the SQLite file, in the same
// run. The scan is the store's work of one Enter (the article, the operator's pending line
// counted up, the pending lines read back with their articles) on each engine; settling is
// eight tills at once, each on its own thread and connection, beside one till alone, each
// till settling its sales one after another. The scan during a dump is the same scan, one
// every 300 ms, while the day's pg_dump of a shop of 1,000,000 articles runs beside it, as
// the till's background work runs it. Without a server the cases are skipped.
#include "cases.h"
#include "pairedtiming.h"
#include "scansbesidework.h"

#include "backup/serverdump.h"
#include "core/failure.h"
#include "store/store.h"
#include "support/scratchserver.h"
#include "support/textfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

namespace {

std::unique_ptr<ScratchServer>& server() {
    static std::unique_ptr<ScratchServer> instance;
    if (!instance)
        instance = std::make_unique<ScratchServer>(ScratchServer::Commits::Synced);
    return instance;
}

int databases = 0;

const QString cashier = QStringLiteral("Default");

// An empty shop on the server; an empty text when there is no server.
QString serverShop() {
    if (!server()->unavailable().isEmpty())
        return {};
    const QString uri = server()->createDatabase(QStringLiteral("bench_%1").arg(++databases));
    Store::createEmpty(uri);
    return uri;
}

// Articles 1 … articles, and the operator's pending lines of every (articles / lines)-th one.
void fill(const QString& location, qint64 articles, int lines) {
    Store store;
    store.open(location);
    store.beginImport();
    for (qint64 number = 1; number <= articles; ++number)
        store.addImportedArticle({double(number), QStringLiteral("商品%1").arg(number), double(1 + number % 100)});
    store.commitImport();
    for (int line = 0; line < lines; ++line)
        store.insertPendingLine(double(1 + line * (articles / lines)), cashier);
}

bool skipWithoutServer(benchmark::State& state) {
    if (server()->unavailable().isEmpty())
        return false;
    state.SkipWithError((QStringLiteral("skipped: no PostgreSQL server could be started: ") + server()->unavailable())
                            .toUtf8()
                            .constData());
    return true;
}

void scanOnce(Store& store, double number) {
    if (!store.findArticle(number))
        throw Failure(QStringLiteral("no article"));
    store.countUpPendingLine(*store.findPendingLine(number, cashier));
    store.pendingLines(cashier);
}

double quantities(Store& store) {
    double sum = 0;
    for (const PendingLine& line : store.pendingLines(cashier))
        sum += line.quantity;
    return sum;
}

void scan(benchmark::State& state, qint64 articles, int lines) {
    if (skipWithoutServer(state))
        return;
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("数据库.mdb"));
    Store::createEmpty(file);
    const QString uri = serverShop();
    fill(file, articles, lines);
    fill(uri, articles, lines);
    Store onFile;
    onFile.open(file);
    Store onServer;
    onServer.open(uri);
    const double number = double(1 + (lines / 2) * (articles / lines));
    PairedTiming timing;
    for (auto _ : state) {
        timing.turn(
            state, [&] { scanOnce(onServer, number); }, [&] { scanOnce(onFile, number); }, [] {});
    }
    if (quantities(onServer) != quantities(onFile))
        state.SkipWithError("the scans did not count up the same line on both engines");
    state.counters["limit"] = 3;
    timing.report(state);
}

// One till's sales of one unit of article 1, each settled as the settle button does it.
void settleSales(const QString& uri, const QString& operatorName, int sales) {
    Store store;
    store.open(uri);
    for (int i = 0; i < sales; ++i) {
        store.insertPendingLine(1, operatorName);
        SaleRecord sale;
        sale.time = QDateTime::currentDateTime();
        sale.dayKey = sale.time.toString(QStringLiteral("yyyyMMdd"));
        sale.operatorName = operatorName;
        sale.goodsTotal = 1;
        sale.cash = 1;
        sale.lines = {{1, QStringLiteral("商品1"), 1, 1}};
        store.settleSale(store.beginSale(sale), QString(), QString());
    }
}

// False when a till failed.
bool settleAtOnce(const QString& uri, int tills, int sales) {
    std::vector<std::thread> threads;
    std::vector<char> failed(size_t(tills), 0);
    for (int till = 0; till < tills; ++till)
        threads.emplace_back([&, till] {
            try {
                settleSales(uri, QStringLiteral("till-%1").arg(till + 1), sales);
            } catch (const Failure&) {
                failed[size_t(till)] = 1;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    return std::find(failed.begin(), failed.end(), 1) == failed.end();
}

void settle(benchmark::State& state, int tills, int sales) {
    if (skipWithoutServer(state))
        return;
    const QString uri = serverShop();
    fill(uri, 1, 0);
    PairedTiming timing;
    bool settled = true;
    for (auto _ : state) {
        timing.turn(
            state, [&] { settled = settleAtOnce(uri, tills, sales) && settled; },
            [&] { settled = settleAtOnce(uri, 1, sales) && settled; }, [] {});
    }
    if (!settled)
        state.SkipWithError("a till's settlement failed");
    state.counters["limit"] = 2;
    timing.report(state);
}

// Articles 1 … articles in the server's own statement (a million one by one through the
// store would take minutes), and the operator's pending lines as fill() makes them.
void fillOnServer(const QString& database, const QString& uri, qint64 articles, int lines) {
    if (!server()->psql(database,
                        QStringLiteral("INSERT INTO 商品 (商品编号, 商品名, 单价) SELECT n, '商品' || n, 1 + n % 100 "
                                       "FROM generate_series(1, %1) n; ANALYZE")
                            .arg(articles)))
        throw Failure(QStringLiteral("cannot fill the shop on the server"));
    Store store;
    store.open(uri);
    for (int line = 0; line < lines; ++line)
        store.insertPendingLine(double(1 + line * (articles / lines)), cashier);
}

// One scan every 300 ms while one verified dump is made from start to end (pg_dump, the
// archive's check with pg_restore --list, its flush and rename), then as many scans without it.
void scanDuringDump(benchmark::State& state, qint64 articles, int lines) {
    if (skipWithoutServer(state))
        return;
    const QString database = QStringLiteral("bench_%1").arg(++databases);
    const QString uri = server()->createDatabase(database);
    Store::createEmpty(uri);
    fillOnServer(database, uri, articles, lines);
    Store store;
    store.open(uri);
    QTemporaryDir folder;
    const QString dump = QDir(folder.path()).filePath(QStringLiteral("bench.dump"));
    const double number = double(1 + (lines / 2) * (articles / lines));
    auto scan = [&] {
        const double seconds = PairedTiming::seconds([&] { scanOnce(store, number); });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return seconds;
    };
    timeScansBesideWork(
        state, scan, [&] { writeVerifiedDump(parseServerUri(uri), dump); }, [&] { QFile::remove(dump); });
}

// Till processes of their own program folders, each its own operator on one server
// database, started and ready to settle.
class Tills {
public:
    Tills(const QString& uri, int tills, int sales) {
        for (int till = 0; till < tills; ++till) {
            m_folders.push_back(std::make_unique<QTemporaryDir>());
            const QString folder = m_folders.back()->path();
            // 数据库路径, 商店名称 and 附言 given, so that the till writes nothing back.
            writeFile(folder + QStringLiteral("/Config.ini"),
                      gbk(QStringLiteral("[系统设置]\r\n数据库路径=") + uri +
                          QStringLiteral("\r\n商店名称=小店\r\n附言=谢谢\r\n操作员=till-%1\r\n").arg(till + 1)));
            auto process = std::make_unique<QProcess>();
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process->start(QCoreApplication::applicationDirPath() + QStringLiteral("/corvane-bench-settlingtill"),
                           {folder, QString::number(sales)});
            m_processes.push_back(std::move(process));
        }
        for (auto& process : m_processes)
            expectLine(*process, "ready\n");
    }
    ~Tills() {
        for (auto& process : m_processes) {
            process->kill();
            process->waitForFinished();
        }
    }

    // All tills at once, until the last has settled its sales.
    void settle() {
        // Written out to every till before waiting for any: QProcess sends only when waited on.
        for (auto& process : m_processes) {
            process->write("go\n");
            if (!process->waitForBytesWritten(10000))
                throw Failure(QStringLiteral("a till does not take its signal"));
        }
        for (auto& process : m_processes)
            expectLine(*process, "done\n");
    }

private:
    static void expectLine(QProcess& process, const char* line) {
        while (!process.canReadLine())
            if (!process.waitForReadyRead(120000))
                throw Failure(QStringLiteral("a till ended or did not answer"));
        if (process.readLine() != line)
            throw Failure(QStringLiteral("a till said something else"));
    }

    std::vector<std::unique_ptr<QTemporaryDir>> m_folders;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// Eight till processes settling through their windows at once, beside one; each turn starts
// its tills untimed and times from the signal to the last till's last sale.
void tillsAtOnce(benchmark::State& state, int tills, int sales) {
    if (skipWithoutServer(state))
        return;
    const QString uri = serverShop();
    fill(uri, 1, 0);
    PairedTiming timing;
    int turn = 0;
    try {
        for (auto _ : state) {
            double caseSeconds = 0;
            double floorSeconds = 0;
            const auto run = [&](int count, double& seconds) {
                Tills started(uri, count, sales);
                seconds = PairedTiming::seconds([&] { started.settle(); });
            };
            if (turn++ % 2 == 0) {
                run(tills, caseSeconds);
                run(1, floorSeconds);
            } else {
                run(1, floorSeconds);
                run(tills, caseSeconds);
            }
            timing.add(state, caseSeconds, floorSeconds);
        }
    } catch (const Failure& failure) {
        state.SkipWithError(failure.message().toUtf8().constData());
        return;
    }
    state.counters["limit"] = 2;
    timing.report(state);
}

} // namespace

void registerServer(qint64 articles, int lines, int tills, int sales, qint64 dumpArticles) {
    benchmark::RegisterBenchmark(
        QStringLiteral("server_scan/articles:%1/lines:%2").arg(articles).arg(lines).toUtf8().constData(), scan,
        articles, lines)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(
        QStringLiteral("server_settle/tills:%1/sales:%2").arg(tills).arg(sales).toUtf8().constData(), settle, tills,
        sales)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(
        QStringLiteral("server_tills/tills:%1/sales:%2").arg(tills).arg(sales).toUtf8().constData(), tillsAtOnce, tills,
        sales)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(QStringLiteral("server_scan_during_dump/articles:%1/lines:%2")
                                     .arg(dumpArticles)
                                     .arg(lines)
                                     .toUtf8()
                                     .constData(),
                                 scanDuringDump, dumpArticles, lines)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}
