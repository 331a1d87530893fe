// start-up: from the spawn of a process to its painted window, offscreen and on xcb under a
// virtual X server; the program's start against an empty window and against a bare window
// with the program's widget tree, each in a process built the same way. Peak memory: start-up and scans of
// different articles in one process, at a small and at a large catalogue.
#include "benchshop.h"
#include "cases.h"
#include "childprocess.h"
#include "pairedtiming.h"
#include "support/xvfb.h"

#include <QCoreApplication>
#include <QDir>

#include <functional>
#include <map>

namespace {

QString sibling(const char* program) {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(program));
}

ShopFolder& folderOf(qint64 articles) {
    static std::map<qint64, std::unique_ptr<ShopFolder>> folders;
    auto& folder = folders[articles];
    if (!folder)
        folder = std::make_unique<ShopFolder>(articles);
    return *folder;
}

// The X server of the start-ups on xcb, started when first asked for.
Xvfb& xServer() {
    static Xvfb server;
    return server;
}

struct StartUpTimes {
    double till = 0;
    double empty = 0;
    double tree = 0;
};

// One start of each: the program, the empty window and the bare window with the program's
// widget tree, in an order that turns round from one turn to the next.
StartUpTimes startEach(const QString& folder, const QStringList& environment, int turn) {
    StartUpTimes times;
    const std::function<void()> starts[] = {
        [&] { times.till = runChild(sibling("corvane-bench-till"), {folder}, environment).secondsToShown; },
        [&] { times.empty = runChild(sibling("corvane-bench-emptywindow"), {}, environment).secondsToShown; },
        [&] {
            times.tree =
                runChild(sibling("corvane-bench-emptywindow"), {QStringLiteral("--tree")}, environment).secondsToShown;
        },
    };
    for (int i = 0; i < 3; ++i)
        starts[turn % 2 == 0 ? i : 2 - i]();
    return times;
}

void startUp(benchmark::State& state, qint64 articles, const QString& platform) {
    QStringList environment{QStringLiteral("QT_QPA_PLATFORM=") + platform};
    if (platform == QStringLiteral("xcb")) {
        if (xServer().display().isEmpty()) {
            state.SkipWithError(
                (QStringLiteral("no X server could be started: ") + xServer().failure()).toUtf8().constData());
            for (auto _ : state) {
            }
            return;
        }
        environment.append(QStringLiteral("DISPLAY=") + xServer().display());
    }
    ShopFolder& folder = folderOf(articles);
    PairedTiming timing;
    double treeSeconds = 0;
    int runs = 0;
    for (auto _ : state) {
        const StartUpTimes times = startEach(folder.path(), environment, runs++);
        treeSeconds += times.tree;
        timing.add(state, times.till, times.empty);
    }
    timing.report(state);
    // A second reference beside the floor: the toolkit's own cost for the program's widget
    // tree and fonts, which the empty window never pays.
    if (runs > 0) {
        state.counters["tree_ms"] = 1000 * treeSeconds / runs;
        state.counters["tree_ratio"] = state.counters["case_ms"] / state.counters["tree_ms"];
    }
}

double mebibytes(long kibibytes) {
    return double(kibibytes) / 1024.0;
}

void memory(benchmark::State& state, qint64 smallArticles, qint64 largeArticles, int scans) {
    for (auto _ : state) {
        const auto peak = [&](qint64 articles) {
            const ShopFolder& folder = folderOf(articles);
            return runChild(sibling("corvane-bench-till"),
                            {folder.path(), QString::number(scans), QString::number(articles)})
                .peakRssKiB;
        };
        const long small = peak(smallArticles);
        const long large = peak(largeArticles);
        if (small <= 0 || large <= 0) {
            state.SkipWithError("a child did not report its peak resident set");
            break;
        }
        state.counters["small_MiB"] = mebibytes(small);
        state.counters["large_MiB"] = mebibytes(large);
        state.counters["ratio"] = double(large) / double(small);
    }
}

} // namespace

void registerStartUp(qint64 articles) {
    for (auto [name, platform] : {std::pair{"startup", "offscreen"}, std::pair{"startup_xcb", "xcb"}})
        benchmark::RegisterBenchmark(
            QStringLiteral("%1/articles:%2").arg(QLatin1String(name)).arg(articles).toUtf8().constData(), startUp,
            articles, QString::fromLatin1(platform))
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
}

void registerMemory(qint64 smallArticles, qint64 largeArticles, int scans) {
    benchmark::RegisterBenchmark(QStringLiteral("peak_rss/articles:%1_vs_%2/scans:%3")
                                     .arg(largeArticles)
                                     .arg(smallArticles)
                                     .arg(scans)
                                     .toUtf8()
                                     .constData(),
                                 memory, smallArticles, largeArticles, scans)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}
