// The counter's corrections with the shop extensions on, in the real terminal window.
// scan_quantity: "6*" and a goods number typed into Text1 and Enter until the list and the
// total are painted, beside the plain scan of the same number in the same window: a quantity
// must cost what a scan costs. hold and recall: the entries 挂单 and 取单 (its chooser
// answered with Enter) on a pending sale of that many lines until the list is painted, beside
// the bare statements that move the same rows and a bare list emptied or filled.
#include "benchshop.h"
#include "cases.h"
#include "pairedtiming.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>

namespace {

QString registeredName(const char* name, qint64 articles, int lines) {
    return QStringLiteral("%1/articles:%2/lines:%3").arg(QLatin1String(name)).arg(articles).arg(lines);
}

void scanQuantity(benchmark::State& state, qint64 articles, int lines) {
    BenchShop& shop = BenchShop::of(articles, BenchShop::Printing::Recorded, Extensions::On);
    const PendingScan pending(shop, lines);
    PairedTiming timing;
    for (auto _ : state) {
        timing.turn(
            state, [&] { pending.byProgram(QStringLiteral("6*")); }, [&] { pending.byProgram(); },
            [] { QApplication::processEvents(); });
    }
    if (!shop.dialogs.shown.isEmpty() || shop.list()->topLevelItemCount() != lines)
        state.SkipWithError("a scan said something or the sale changed its number of lines");
    timing.report(state);
}

QAction* entry(BenchShop& shop, const char* caption) {
    return shop.main().findChild<QAction*>(QString::fromUtf8(caption));
}

// The held sale's time and total as the till writes them; what they say costs nothing.
const auto heldTime = QStringLiteral("2026-01-05 09:05:03");

void hold(benchmark::State& state, qint64 articles, int lines) {
    BenchShop& shop = BenchShop::of(articles, BenchShop::Printing::Recorded, Extensions::On);
    QAction* holdEntry = entry(shop, "挂单");
    PairedTiming timing;
    bool held = holdEntry != nullptr;
    for (auto _ : state) {
        if (!held)
            break;
        shop.clearHeldSales();
        shop.arrangePendingSale(lines);
        const double total = shop.total()->text().toDouble();
        timing.turn(
            state,
            [&] {
                holdEntry->trigger();
                shop.paintCase();
            },
            [&] {
                shop.bare->hold(BenchShop::operatorName(), heldTime, total, &shop.bareList, &shop.bareTotal);
                shop.paintFloor();
            },
            [] { QApplication::processEvents(); });
        held = shop.list()->topLevelItemCount() == 0 && shop.bareList.topLevelItemCount() == 0;
    }
    if (!held || !shop.dialogs.shown.isEmpty())
        state.SkipWithError("挂单 left lines in the list or said something");
    timing.report(state);
}

void recall(benchmark::State& state, qint64 articles, int lines) {
    BenchShop& shop = BenchShop::of(articles, BenchShop::Printing::Recorded, Extensions::On);
    QAction* holdEntry = entry(shop, "挂单");
    QAction* recallEntry = entry(shop, "取单");
    PairedTiming timing;
    bool recalled = holdEntry && recallEntry;
    for (auto _ : state) {
        if (!recalled)
            break;
        shop.clearHeldSales();
        shop.arrangePendingSale(lines);
        holdEntry->trigger();
        const int number = shop.bare->hold(BenchShop::operatorName(), heldTime, 0, &shop.bareList, &shop.bareTotal);
        QApplication::processEvents();
        timing.turn(
            state,
            [&] {
                // The cashier's Enter in the chooser, as soon as it is open.
                QTimer::singleShot(0, [] {
                    if (QWidget* chooser = QApplication::activeModalWidget())
                        QTest::keyClick(chooser->focusWidget() ? chooser->focusWidget() : chooser, Qt::Key_Return);
                });
                recallEntry->trigger();
                shop.paintCase();
            },
            [&] {
                shop.bare->recall(number, BenchShop::operatorName(), &shop.bareList, &shop.bareTotal);
                shop.paintFloor();
            },
            [] { QApplication::processEvents(); });
        recalled = shop.list()->topLevelItemCount() == lines && shop.bareList.topLevelItemCount() == lines;
    }
    if (!recalled || !shop.dialogs.shown.isEmpty())
        state.SkipWithError("取单 did not bring every line back or said something");
    timing.report(state);
}

} // namespace

void registerCounter(qint64 articles, int lines) {
    benchmark::RegisterBenchmark(registeredName("scan_quantity", articles, lines).toUtf8().constData(), scanQuantity,
                                 articles, lines)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(registeredName("hold", articles, lines).toUtf8().constData(), hold, articles, lines)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(registeredName("recall", articles, lines).toUtf8().constData(), recall, articles,
                                 lines)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}
