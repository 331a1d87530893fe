// search: the search window's load (the window made, its Keys set, its hits counted and its
// first page read) and its list's first screen painted, against the same LIKE query through
// the sqlite3 C API. search finds some two thousand articles at 1,000,000, search_few about
// twenty.
#include "benchshop.h"
#include "cases.h"
#include "pairedtiming.h"
#include "shopdata.h"

#include "catalogue/search.h"
#include "store/store.h"

#include <QTreeView>

namespace {

// What 查号 does once the keywords are typed, up to the list's first screen painted.
int loadSearchWindow(Store& conn, const QString& keys) {
    Search window(conn, keys);
    window.load();
    window.show();
    auto* list = window.findChild<QTreeView*>(QStringLiteral("bg"));
    list->viewport()->repaint();
    return list->model()->rowCount();
}

void search(benchmark::State& state, qint64 articles, QString keys) {
    BenchShop& shop = BenchShop::of(articles);
    const QString pattern = namePattern(keys);
    PairedTiming timing;
    int listed = 0;
    int read = 0;
    for (auto _ : state) {
        timing.turn(
            state, [&] { listed = loadSearchWindow(shop.store, keys); }, [&] { read = shop.bare->search(pattern); },
            [] {});
    }
    if (listed != read || listed == 0)
        state.SkipWithError("the window and the floor found different articles, or none");
    state.counters["rows"] = listed;
    timing.report(state);
}

} // namespace

void registerSearch(qint64 articles) {
    benchmark::RegisterBenchmark(QStringLiteral("search/articles:%1").arg(articles).toUtf8().constData(), search,
                                 articles, shopdata::searchKeywords())
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(QStringLiteral("search_few/articles:%1").arg(articles).toUtf8().constData(), search,
                                 articles, shopdata::fewHitsKeywords())
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}
