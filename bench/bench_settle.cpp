// settle: the settle button with the receipt to the recording printer and the takings
// committed durably. Before each turn the pending sale is arranged again.
#include "benchshop.h"
#include "cases.h"
#include "pairedtiming.h"

#include "core/datekeys.h"
#include "support/windowcontrols.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

namespace {

void settle(benchmark::State& state, qint64 articles, int lines) {
    BenchShop& shop = BenchShop::of(articles);
    Main& main = shop.main();
    const TerminalControls ui(main);
    const QString today = dayKey(shop.clock.now().date());
    PairedTiming timing;
    const QByteArray settings = [&] {
        QFile file(shop.folder.path() + QStringLiteral("/Config.ini"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    bool settled = true;
    for (auto _ : state) {
        shop.arrangePendingSale(lines);
        ui.Text2->setText(QStringLiteral("1000000"));
        const double caseSeconds = PairedTiming::seconds([&] { ui.Command1->click(); });
        QApplication::processEvents();
        settled = settled && shop.printer.documents.size() == 1 && ui.bg->topLevelItemCount() == 0;
        shop.forgetRecorded();
        shop.arrangePendingSale(lines);
        const double floorSeconds = PairedTiming::seconds([&] { shop.bare->settle(QStringLiteral("Default"), today); });
        timing.add(state, caseSeconds, floorSeconds);
    }
    QFile file(shop.folder.path() + QStringLiteral("/Config.ini"));
    if (!file.open(QIODevice::ReadOnly) || file.readAll() != settings)
        settled = false;
    if (!settled)
        state.SkipWithError("a settlement printed no receipt, left pending lines or rewrote Config.ini");
    timing.report(state);
}

} // namespace

void registerSettle(qint64 articles, int lines) {
    benchmark::RegisterBenchmark(
        QStringLiteral("settle/articles:%1/lines:%2").arg(articles).arg(lines).toUtf8().constData(), settle, articles,
        lines)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}
