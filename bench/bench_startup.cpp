// start-up: from the spawn of a process to its painted window; the program's start against
// an empty window in a process built the same way. Peak memory: start-up and scans of
// different articles in one process, at a small and at a large catalogue.
#include "benchshop.h"
#include "cases.h"
#include "childprocess.h"
#include "pairedtiming.h"

#include <QCoreApplication>
#include <QDir>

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

void startUp(benchmark::State& state, qint64 articles) {
    ShopFolder& folder = folderOf(articles);
    PairedTiming timing;
    double labelSeconds = 0;
    int runs = 0;
    for (auto _ : state) {
        const ChildRun till = runChild(sibling("corvane-bench-till"), {folder.path()});
        const ChildRun empty = runChild(sibling("corvane-bench-emptywindow"), {});
        labelSeconds += runChild(sibling("corvane-bench-emptywindow"), {QStringLiteral("--label")}).secondsToShown;
        ++runs;
        timing.add(state, till.secondsToShown, empty.secondsToShown);
    }
    timing.report(state);
    // A second reference, not the floor: a window with one Chinese label pays for the font
    // set-up that an empty window never does.
    if (runs > 0) {
        state.counters["label_ms"] = 1000 * labelSeconds / runs;
        state.counters["label_ratio"] = state.counters["case_ms"] / state.counters["label_ms"];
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
    benchmark::RegisterBenchmark(QStringLiteral("startup/articles:%1").arg(articles).toUtf8().constData(), startUp,
                                 articles)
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
