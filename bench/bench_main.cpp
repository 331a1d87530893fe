// corvane-bench: the till's hot paths on generated shops, each beside its floor.
//   --corvane_sizes=all|small  all: 1,000, 100,000 and 1,000,000 articles; small: 1,000 only
//   --corvane_cache=DIR        where the generated databases are kept (default: bench-cache
//                              beside this program)
//   --corvane_instructions     instead of timing: instruction counts under callgrind
// Without --benchmark_repetitions, each case runs 9 times and the medians are reported.
#include "benchshop.h"
#include "cases.h"
#include "instructions.h"
#include "summary.h"

#include <QApplication>
#include <QDir>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Splits the command line into the program's own options and the arguments left for Google
// Benchmark, then either hands over to an instruction count, whose result becomes the exit code,
// or registers and runs the timed cases. The cache folder is settled before either path, because
// cases such as the one that opens returns read it through benchCacheFolder() when they run.
// Registering only queues a case; the work starts in RunSpecifiedBenchmarks.
struct Options {
    bool smallOnly = false;
    bool instructions = false;
    bool countScan = false;
    QString cache;
    std::vector<std::string> benchmarkArguments;
};

Options parse(int argc, char* argv[]) {
    Options options;
    // The program name must stay first, where Initialize expects it. The default comes before the
    // caller's arguments, so a later --benchmark_repetitions=3 replaces the 9.
    options.benchmarkArguments = {argv[0], "--benchmark_repetitions=9"};
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--corvane_sizes=small")
            options.smallOnly = true;
        else if (argument == "--corvane_sizes=all")
            options.smallOnly = false;
        else if (argument == "--corvane_instructions")
            options.instructions = true;
        else if (argument == "--corvane_count_scan")
            options.countScan = true;
        else if (argument.rfind("--corvane_cache=", 0) == 0)
            options.cache = QString::fromLocal8Bit(argument.substr(std::strlen("--corvane_cache=")));
        else
            options.benchmarkArguments.push_back(argument);
    }
    return options;
}

void registerCases(const Options& options) {
    const std::vector<qint64> sizes =
        options.smallOnly ? std::vector<qint64>{1000} : std::vector<qint64>{1000, 100000, 1000000};
    for (qint64 articles : sizes) {
        for (int lines : {1, 50, 500})
            registerScan(articles, lines);
        for (int lines : {1, 50, 500})
            registerSettle(articles, lines);
        registerSearch(articles);
    }
    registerCounter(sizes.back(), 500);
    registerStartUp(sizes.front());
#ifdef CORVANE_BENCH_ENDTOEND
    registerEndToEnd(sizes.back());
#endif
    // With small sizes front and back are both 1000, and a second call would register the same
    // case twice.
    if (sizes.back() != sizes.front())
        registerStartUp(sizes.back());
    // At one size the memory case only shows that it runs: a few scans do.
    registerMemory(sizes.front(), sizes.back(), options.smallOnly ? 20 : 500);
    registerJournal(options.smallOnly ? 7 : 365);
    registerReturns(options.smallOnly ? 7 : 365);
    registerGoodsImport(sizes.back());
    registerGoodsExport(sizes.back());
    registerGoodsMemory(sizes.front(), sizes.back());
    registerEscPos(50);
    // The scan's shop is filled article by article through the store, so it stays at 100,000; the
    // dump's is filled by one server statement and takes the largest size.
    registerServer(options.smallOnly ? 1000 : 100000, 50, 8, options.smallOnly ? 5 : 100, sizes.back());
    registerBackup(sizes.back());
    for (int lines : {1, 50})
        registerScanDuringBackup(sizes.back(), lines);
}

} // namespace

int main(int argc, char* argv[]) {
    // Must precede QApplication, which loads the platform plugin as it is constructed; a value
    // already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // QApplication has by now removed Qt's own options from argc and argv, so they do not reach
    // the benchmark library.
    Options options = parse(argc, argv);
    benchCacheFolder() = options.cache.isEmpty()
                             ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bench-cache"))
                             : options.cache;
    if (options.instructions)
        return reportInstructions(benchCacheFolder());
    if (options.countScan)
        return countScanInstructions(1000000, 500);
    registerCases(options);

    std::vector<char*> arguments;
    // The pointers lead into the strings of options, which must stay unchanged while they are
    // used.
    for (std::string& argument : options.benchmarkArguments)
        arguments.push_back(argument.data());
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    // Initialize has taken out the flags it knows, so a mistyped --corvane_size=small is still
    // there and ends the run with 2.
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 2;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    BenchShop::closeCurrent();
    benchmark::Shutdown();
    return 0;
}
