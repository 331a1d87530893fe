// search: the search window's load for two keywords (the window made, its Keys set, its
// list filled), against the same LIKE query through the sqlite3 C API.
#include "benchshop.h"
#include "cases.h"
#include "pairedtiming.h"
#include "shopdata.h"

#include "catalogue/search.h"
#include "store/store.h"

#include <QTreeView>

namespace {

// What 查号 does once the keywords are typed, up to showing the window.
int loadSearchWindow(Store& conn, const QString& keys) {
    Search window(conn);
    window.Keys = keys;
    window.load();
    return window.findChild<QTreeView*>(QStringLiteral("bg"))->model()->rowCount();
}

void search(benchmark::State& state, qint64 articles) {
    BenchShop& shop = BenchShop::of(articles);
    const QString keys = shopdata::searchKeywords();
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
                                 articles)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}
