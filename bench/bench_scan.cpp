// scan: one Enter in Text1 through the key filter and the Enter procedure, ending with the
// rebuilt list and total. The scanned article is already pending, so its quantity is
// counted up and the sale keeps its number of lines from one iteration to the next.
#include "benchshop.h"
#include "cases.h"
#include "pairedtiming.h"
#include "shopdata.h"
#include "support/windowcontrols.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

void scan(benchmark::State& state, qint64 articles, int lines) {
    BenchShop& shop = BenchShop::of(articles);
    shop.arrangePendingSale(lines);
    const qint64 article = shopdata::pendingArticle(articles, lines, lines / 2);
    const QString digits = shopdata::goodsNumberDigits(article);
    const double number = shopdata::goodsNumber(article);
    Main& main = shop.main();
    const TerminalControls ui(main);
    PairedTiming timing;
    for (auto _ : state) {
        const double caseSeconds = PairedTiming::seconds([&] {
            QTest::keyClicks(ui.Text1, digits);
            QTest::keyClick(ui.Text1, Qt::Key_Return);
        });
        QApplication::processEvents();
        const double floorSeconds = PairedTiming::seconds(
            [&] { shop.bare->scan(number, QStringLiteral("Default"), &shop.bareList, &shop.bareTotal); });
        QApplication::processEvents();
        timing.add(state, caseSeconds, floorSeconds);
    }
    // The floor counted the same line up after the last case: the list rebuilt now agrees.
    main.ReList();
    if (!shop.dialogs.shown.isEmpty() || ui.bg->topLevelItemCount() != lines ||
        shop.bareList.topLevelItemCount() != lines || ui.TotMoney->text() != shop.bareTotal.text())
        state.SkipWithError(QStringLiteral("the scans did not count up one pending line, or case and floor disagree: "
                                           "%1 messages, %2 and %3 lines, totals %4 and %5")
                                .arg(shop.dialogs.shown.size())
                                .arg(ui.bg->topLevelItemCount())
                                .arg(shop.bareList.topLevelItemCount())
                                .arg(ui.TotMoney->text(), shop.bareTotal.text())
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
