// backup: the day's verified copy (snapshot, integrity_check, fsync, rename) of a shop with a
// year of takings, beside a plain copy of the same file followed by fsync.
// scan_during_backup: the scan of bench_scan.cpp, one every 300 ms, while a verified copy of the
// same database is made on another thread, beside the same scans once it is done.
#include "benchshop.h"
#include "cases.h"
#include "pairedtiming.h"
#include "scansbesidework.h"
#include "shopdata.h"

#include "backup/backup.h"
#include "backup/sqlitefile.h"
#include "core/datekeys.h"
#include "store/store.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <stdexcept>
#include <thread>
#include <vector>

namespace {

constexpr auto scanPause = std::chrono::milliseconds(300);

void addYearOfTakings(const QString& databasePath) {
    Store store;
    store.open(databasePath);
    const QDate first(2025, 1, 5);
    for (int day = 0; day < 365; ++day)
        store.addTakings(dayKey(first.addDays(day)), 1000 + day * 3.5);
}

void plainCopy(const QString& from, const QString& to) {
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw std::runtime_error("cannot copy the shop database");
    flushFileToDisk(to);
}

void backup(benchmark::State& state, qint64 articles) {
    ShopFolder folder(articles);
    addYearOfTakings(folder.databasePath());
    QDir().mkpath(backupFolderOf(folder.databasePath()));
    const QString copy = dailyCopyPath(folder.databasePath(), QDate(2026, 1, 5));
    const QString plain = QDir(folder.path()).filePath(QStringLiteral("plain.mdb"));
    PairedTiming timing;
    for (auto _ : state) {
        QFile::remove(copy);
        const double caseSeconds = PairedTiming::seconds([&] { writeVerifiedCopy(folder.databasePath(), copy); });
        const double floorSeconds = PairedTiming::seconds([&] { plainCopy(folder.databasePath(), plain); });
        timing.add(state, caseSeconds, floorSeconds);
    }
    if (checkDatabaseFile(copy, CheckDepth::Quick) != QStringLiteral("ok"))
        state.SkipWithError("the copy does not pass its check");
    timing.report(state);
}

// One scan every scanPause while one verified copy is made from start to end (snapshot,
// check, flush, rename), then as many scans without it. A scan restarts the snapshot, which
// completes in the pause after it.
void scanDuringBackup(benchmark::State& state, qint64 articles, int lines) {
    BenchShop& shop = BenchShop::of(articles);
    shop.arrangePendingSale(lines);
    const QString digits = shopdata::goodsNumberDigits(shopdata::pendingArticle(articles, lines, lines / 2));
    QLineEdit* text1 = shop.main().findChild<QLineEdit*>(QStringLiteral("Text1"));
    const QString copy = QDir(shop.folder.path()).filePath(QStringLiteral("bench-copy.mdb"));
    auto scan = [&] {
        const double seconds = PairedTiming::seconds([&] {
            QTest::keyClicks(text1, digits);
            QTest::keyClick(text1, Qt::Key_Return);
        });
        QApplication::processEvents();
        std::this_thread::sleep_for(scanPause);
        return seconds;
    };
    timeScansBesideWork(
        state, scan, [&] { writeVerifiedCopy(shop.folder.databasePath(), copy, nullptr, BesideTheTill::Yes); },
        [&] { QFile::remove(copy); });
    if (!shop.dialogs.shown.isEmpty())
        state.SkipWithError("a message box appeared");
}

} // namespace

void registerBackup(qint64 articles) {
    benchmark::RegisterBenchmark(QStringLiteral("backup/articles:%1/takings:365").arg(articles).toUtf8().constData(),
                                 backup, articles)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

void registerScanDuringBackup(qint64 articles, int lines) {
    benchmark::RegisterBenchmark(
        QStringLiteral("scan_during_backup/articles:%1/lines:%2").arg(articles).arg(lines).toUtf8().constData(),
        scanDuringBackup, articles, lines)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}
