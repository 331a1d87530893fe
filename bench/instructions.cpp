/*
 * Counts instructions with callgrind, in two roles. As the parent, reportInstructions() makes the
 * shop folder, starts children under valgrind, reads the counts from their dump files and prints a
 * table of case, floor and ratio. As the child, countScanInstructions() performs the scans and
 * marks the measured stretches with named dumps. Those names ("case", "floor" and "shown") tie the
 * two roles together: the parent looks them up with at(), so a name missing from the dumps throws
 * and ends the report with status 1.
 */
#include "instructions.h"

#include "benchshop.h"
#include "support/xvfb.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
// Without the valgrind header the calls become empty statements. The program still builds, but its
// dumps carry no names, so the lookup in the parent throws instead of reporting a false count.
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

namespace {

constexpr qint64 scanArticles = 1000000;
constexpr int scanLines = 500;
// Turns 0 and 1 run without dumps; turns 2, 3 and 4 are counted, giving three values per name and
// thus a true middle one for median().
constexpr int warmUpTurns = 2;
constexpr int countedTurns = 3;

// The other bench programs are expected in the same directory as this executable.
QString sibling(const char* program) {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(program));
}

// The instruction counts of the dumps callgrind wrote under outputBase, by the name of the
// client request that triggered each.
std::map<QString, QList<qint64>> dumpedCounts(const QString& folder) {
    std::map<QString, QList<qint64>> counts;
    // Callgrind writes one file per dump. The multiline option lets ^ and $ match at line ends
    // inside the whole text; the name is taken up to the first blank, so a dump name must not
    // contain spaces.
    const QRegularExpression trigger(QStringLiteral("^desc: Trigger: Client Request: (\\S+)$"),
                                     QRegularExpression::MultilineOption);
    const QRegularExpression summary(QStringLiteral("^summary: (\\d+)$"), QRegularExpression::MultilineOption);
    const QFileInfoList dumps = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& dump : dumps) {
        QFile file(dump.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        const QRegularExpressionMatch name = trigger.match(text);
        const QRegularExpressionMatch total = summary.match(text);
        // The dump written when the program ends was not triggered by a client request, so it has
        // no name to match and is passed over.
        if (name.hasMatch() && total.hasMatch())
            counts[name.captured(1)].append(total.captured(1).toLongLong());
    }
    return counts;
}

// Runs program under callgrind and returns the counts of its dumps.
std::map<QString, QList<qint64>> underCallgrind(const QString& program, const QStringList& arguments,
                                                const QStringList& environment) {
    const QString valgrind = QStandardPaths::findExecutable(QStringLiteral("valgrind"));
    if (valgrind.isEmpty())
        throw std::runtime_error("valgrind is not installed");
    // Removed with its files when this function returns, which is after dumpedCounts() has read
    // them.
    QTemporaryDir dumps;
    QProcess child;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    // Splits at the first equals sign and keeps later ones in the value: "A=b=c" sets A to "b=c".
    for (const QString& variable : environment)
        variables.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    child.setProcessEnvironment(variables);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(valgrind, QStringList{QStringLiteral("--tool=callgrind"), QStringLiteral("--quiet"),
                                      QStringLiteral("--callgrind-out-file=") + dumps.filePath(QStringLiteral("out"))} +
                              QStringList{program} + arguments);
    // Waits without a time limit, since a run under valgrind is slow. A scan child whose case and
    // floor disagree exits with 1, so its counts are rejected here.
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        throw std::runtime_error((program + QStringLiteral(" failed under callgrind")).toStdString());
    return dumpedCounts(dumps.path());
}

// Sorts its own copy. Of 9, 5 and 7 it returns 7; with an even number of values it returns the
// upper of the middle two.
qint64 median(QList<qint64> values) {
    if (values.isEmpty())
        throw std::runtime_error("callgrind dumped no counts");
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Counts are shown in millions: 3,000,000 against 2,000,000 prints as 3.0 M, 2.0 M and 1.50.
// Flushing makes a finished row appear while the next child is still running.
void printRow(const QString& name, qint64 caseCount, qint64 floorCount) {
    std::printf("| %s | %.1f M | %.1f M | %.2f |\n", name.toUtf8().constData(), double(caseCount) / 1e6,
                double(floorCount) / 1e6, double(caseCount) / double(floorCount));
    std::fflush(stdout);
}

// Runs this same executable again as the child. The article and line numbers in the label come
// from the constants above and are not passed on the command line, so the child's own figures must
// match them.
void reportScan() {
    const auto counts = underCallgrind(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--corvane_count_scan"), QStringLiteral("--corvane_cache=") + benchCacheFolder()}, {});
    printRow(QStringLiteral("scan/articles:%1/lines:%2").arg(scanArticles).arg(scanLines),
             median(counts.at(QStringLiteral("case"))), median(counts.at(QStringLiteral("floor"))));
}

qint64 shownCount(const QString& program, const QStringList& arguments, const QStringList& environment) {
    return median(underCallgrind(program, arguments, environment).at(QStringLiteral("shown")));
}

// The till is run once and its count set against two floors, the empty window and the bare widget
// tree.
void reportStartUp(const QString& name, const QString& folder, const QStringList& environment) {
    const qint64 till = shownCount(sibling("corvane-bench-till"), {folder}, environment);
    const qint64 empty = shownCount(sibling("corvane-bench-emptywindow"), {}, environment);
    const qint64 tree = shownCount(sibling("corvane-bench-emptywindow"), {QStringLiteral("--tree")}, environment);
    printRow(name, till, empty);
    printRow(name + QStringLiteral(", against a bare window with its widget tree"), till, tree);
}

} // namespace

int reportInstructions(const QString& cacheFolder) {
    // Set first, because reportScan() hands this folder on to its child.
    benchCacheFolder() = cacheFolder;
    try {
        // The shops are generated here, outside valgrind.
        const ShopFolder folder(scanArticles);
        std::printf("Instructions (callgrind, Ir; start-up: from the start of the process to its painted window):\n\n"
                    "| measured | case | floor | ratio |\n|---|---:|---:|---:|\n");
        reportScan();
        reportStartUp(QStringLiteral("startup/articles:%1").arg(scanArticles), folder.path(),
                      {QStringLiteral("QT_QPA_PLATFORM=offscreen")});
        // Lives until the end of the try block, so the display stays up for all three xcb
        // children.
        const Xvfb server;
        // A missing X server costs only the xcb rows: the reason is printed in the table and the
        // status remains 0.
        if (server.display().isEmpty())
            std::printf("| startup_xcb: no X server could be started (%s) | | | |\n",
                        server.failure().toUtf8().constData());
        else
            reportStartUp(QStringLiteral("startup_xcb/articles:%1").arg(scanArticles), folder.path(),
                          {QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("DISPLAY=") + server.display()});
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

int countScanInstructions(qint64 articles, int lines) {
    BenchShop& shop = BenchShop::of(articles);
    const PendingScan pending(shop, lines);
    const std::function<void()> caseScan = [&] { pending.byProgram(); };
    const std::function<void()> floorScan = [&] { pending.byFloor(); };
    // A dump holds what was counted since the one before it (the summary of a dump ignores a
    // CALLGRIND_ZERO_STATS): each measured stretch starts after a dump of its own, which
    // dumpedCounts() leaves out by its name.
    const auto counted = [](const std::function<void()>& work, const char* name, bool dump) {
        if (dump)
            CALLGRIND_DUMP_STATS_AT("before");
        work();
        if (dump)
            CALLGRIND_DUMP_STATS_AT(name);
        // Runs after the named dump, so events the work posted are not charged to it; they fall
        // into the next "before" dump or the one at the end.
        QApplication::processEvents();
    };
    for (int turn = 0; turn < warmUpTurns + countedTurns; ++turn) {
        const bool dump = turn >= warmUpTurns;
        // Alternates which of the two goes first, so that neither always meets the caches the
        // other leaves.
        if (turn % 2 == 0) {
            counted(caseScan, "case", dump);
            counted(floorScan, "floor", dump);
        } else {
            counted(floorScan, "floor", dump);
            counted(caseScan, "case", dump);
        }
    }
    // The counts compare only if both did the same work: equal total texts and no dialog shown.
    // Read before closeCurrent(), while the shop is still open.
    const bool agree = shop.total()->text() == shop.bareTotal.text() && shop.dialogs.shown.isEmpty();
    BenchShop::closeCurrent();
    if (!agree)
        std::fprintf(stderr, "case and floor disagree after the scans\n");
    return agree ? 0 : 1;
}
