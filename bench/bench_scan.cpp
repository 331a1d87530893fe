// scan: one Enter in Text1 through the key filter and the Enter procedure, until the rebuilt
// list and total have been painted. The scanned article is already pending, so its quantity
// is counted up and the sale keeps its number of lines from one iteration to the next.
#include "benchshop.h"
#include "cases.h"
#include "pairedtiming.h"

#include <QApplication>

namespace {

void scan(benchmark::State& state, qint64 articles, int lines) {
    BenchShop& shop = BenchShop::of(articles);
    const PendingScan pending(shop, lines);
    PairedTiming timing;
    for (auto _ : state) {
        timing.turn(
            state, [&] { pending.byProgram(); }, [&] { pending.byFloor(); }, [] { QApplication::processEvents(); });
    }
    // Case and floor counted the same line up as often, each in its own file: the lists agree.
    if (!shop.dialogs.shown.isEmpty() || shop.list()->topLevelItemCount() != lines ||
        shop.bareList.topLevelItemCount() != lines || shop.total()->text() != shop.bareTotal.text())
        state.SkipWithError(QStringLiteral("the scans did not count up one pending line, or case and floor disagree: "
                                           "%1 messages, %2 and %3 lines, totals %4 and %5")
                                .arg(shop.dialogs.shown.size())
                                .arg(shop.list()->topLevelItemCount())
                                .arg(shop.bareList.topLevelItemCount())
                                .arg(shop.total()->text(), shop.bareTotal.text())
                                .toUtf8()
                                .constData());
    timing.report(state);
}

} // namespace

void registerScan(qint64 articles, int lines) {
    benchmark::RegisterBenchmark(
        QStringLiteral("scan/articles:%1/lines:%2").arg(articles).arg(lines).toUtf8().constData(), scan, articles,
        lines)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}
