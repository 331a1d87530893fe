// settle: the settle button with cash tendered, the receipt printed and the takings committed
// durably; the receipt goes to the recording printer, or through the real printer back end
// into a PDF file. Before each turn the pending sale is arranged again, untimed.
// settle_tenders: the CPU time of the settle button of a till with four named tenders on a
// sale with a discount, paid with all four and cash, beside that of the plain till's settle
// button on the same sale paid in cash.
#include "benchshop.h"
#include "cases.h"
#include "pairedtiming.h"

#include "core/datekeys.h"
#include "store/store.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include <ctime>

namespace {

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether the last settlement's receipt reached its printer; forgets it for the next turn.
bool takeReceipt(BenchShop& shop) {
    bool printed = false;
    if (shop.printing() == BenchShop::Printing::PdfFile) {
        printed = QFileInfo(shop.pdfPath()).size() > 0 && shop.printer.documents.isEmpty();
        QFile::remove(shop.pdfPath());
    } else {
        printed = shop.printer.documents.size() == 1;
    }
    shop.forgetRecorded();
    return printed;
}

void settle(benchmark::State& state, qint64 articles, int lines, BenchShop::Printing printing) {
    BenchShop& shop = BenchShop::of(articles, printing);
    const QString today = dayKey(shop.clock.now().date());
    const QString operatorName = shop.operatorName();
    QLineEdit* cash = shop.box("Text2");
    QPushButton* settleButton = shop.button("Command1");
    const QByteArray settings = contentsOf(shop.folder.path() + QStringLiteral("/Config.ini"));
    PairedTiming timing;
    bool settled = true;
    for (auto _ : state) {
        shop.arrangePendingSale(lines);
        cash->setText(QStringLiteral("1000000"));
        timing.turn(
            state, [&] { settleButton->click(); }, [&] { shop.bare->settle(operatorName, today); },
            [] { QApplication::processEvents(); });
        settled = settled && takeReceipt(shop) && shop.list()->topLevelItemCount() == 0;
    }
    if (contentsOf(shop.folder.path() + QStringLiteral("/Config.ini")) != settings)
        settled = false;
    if (!settled)
        state.SkipWithError("a settlement printed no receipt, left pending lines or rewrote Config.ini");
    timing.report(state);
}

// The receipt of a sale paid with the four named tenders after a discount.
bool tendersPrinted(const BenchShop& shop) {
    if (shop.printer.documents.size() != 1)
        return false;
    const QStringList receipt = shop.printer.lastDocumentLines();
    return receipt.contains(QStringLiteral("数字人民币: 1.00元")) &&
           std::any_of(receipt.begin(), receipt.end(),
                       [](const QString& line) { return line.startsWith(QStringLiteral("优惠: -")); });
}

void settleTenders(benchmark::State& state, qint64 articles, int lines) {
    BenchShop& named = BenchShop::of(articles, BenchShop::Printing::Recorded, Extensions::WithNamedTenders);
    BenchShop& plain = BenchShop::of(articles, BenchShop::Printing::Recorded, Extensions::Off);
    const QString operatorName = BenchShop::operatorName();
    QList<QLineEdit*> namedBoxes;
    for (const char* box : {"Text5", "Text6", "Text7", "Text8"})
        namedBoxes.append(named.box(box));
    double caseSeconds = 0;
    double floorSeconds = 0;
    int turns = 0;
    bool settled = !namedBoxes.contains(nullptr);
    for (auto _ : state) {
        if (!settled)
            break;
        named.arrangePendingSale(lines);
        plain.arrangePendingSale(lines);
        named.store.setPendingDiscount(operatorName, Discount{Discount::Kind::PercentOff, 10});
        named.main().ReList();
        named.box("Text2")->setText(QStringLiteral("1000000"));
        for (QLineEdit* box : namedBoxes)
            box->setText(QStringLiteral("1"));
        plain.box("Text2")->setText(QStringLiteral("1000000"));
        const auto settleNamed = [&] {
            const double start = threadCpuSeconds();
            named.button("Command1")->click();
            caseSeconds += threadCpuSeconds() - start;
        };
        const auto settlePlain = [&] {
            const double start = threadCpuSeconds();
            plain.button("Command1")->click();
            floorSeconds += threadCpuSeconds() - start;
        };
        // Each first on every other turn, so that neither always meets the state the other leaves.
        if (turns % 2 == 0) {
            settleNamed();
            settlePlain();
        } else {
            settlePlain();
            settleNamed();
        }
        ++turns;
        QApplication::processEvents();
        settled = tendersPrinted(named) && plain.printer.documents.size() == 1 &&
                  named.list()->topLevelItemCount() == 0 && plain.list()->topLevelItemCount() == 0;
        state.SetIterationTime(caseSeconds / turns);
        named.forgetRecorded();
        plain.forgetRecorded();
    }
    if (!settled) {
        state.SkipWithError("a settlement printed no receipt, or not the tenders and the discount, or left lines");
        return;
    }
    // CPU milliseconds of the click: what the summary's target holds against 0.5 ms is their difference.
    state.counters["case_ms"] = 1000 * caseSeconds / turns;
    state.counters["floor_ms"] = 1000 * floorSeconds / turns;
    state.counters["extra_ms"] = 1000 * (caseSeconds - floorSeconds) / turns;
    state.counters["ratio"] = floorSeconds > 0 ? caseSeconds / floorSeconds : 0;
}

} // namespace

void registerSettle(qint64 articles, int lines) {
    for (auto [printing, name] :
         {std::pair{BenchShop::Printing::Recorded, "settle"}, std::pair{BenchShop::Printing::PdfFile, "settle_pdf"}})
        benchmark::RegisterBenchmark(QStringLiteral("%1/articles:%2/lines:%3")
                                         .arg(QLatin1String(name))
                                         .arg(articles)
                                         .arg(lines)
                                         .toUtf8()
                                         .constData(),
                                     settle, articles, lines, printing)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(
        QStringLiteral("settle_tenders/articles:%1/lines:%2").arg(articles).arg(lines).toUtf8().constData(),
        settleTenders, articles, lines)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}
