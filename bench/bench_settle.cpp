// settle: the settle button with cash tendered, the receipt printed and the takings committed
// durably; the receipt goes to the recording printer, or through the real printer back end
// into a PDF file. Before each turn the pending sale is arranged again, untimed.
#include "benchshop.h"
#include "cases.h"
#include "pairedtiming.h"

#include "core/datekeys.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

namespace {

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
}
