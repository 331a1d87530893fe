/*
 * Prints aggregates and single runs through the base reporter, then a Markdown table with a row
 * for each case. ReportRuns receives the results in batches: repetitions feed only m_ratios, and
 * the median or a lone run then becomes a Row, with its spread taken from the ratios gathered
 * under the same name. Repetitions therefore have to arrive before their aggregates. Finalize
 * formats the collected rows and looks up each target by the start of the case name.
 */
#include "summary.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

#include <sched.h>

namespace {

// The targets: the ratio a case must stay within.
const char* targetOf(const std::string& name) {
    // rfind with position 0 can match only at the start, so each test is a prefix test. The slash
    // keeps server_scan/ from also taking server_scan_during_dump/, while a prefix without a
    // closing slash, like this one, accepts whatever follows it.
    if (name.rfind("scan/articles:1000000/lines:500", 0) == 0)
        return "<= 1.2 on 2 cores; case <= 16 ms";
    if (name.rfind("search/", 0) == 0)
        return "<= 1.5";
    if (name.rfind("startup/", 0) == 0 || name.rfind("startup_xcb/", 0) == 0)
        return "<= 1.5";
    if (name.rfind("goods_import/rows:1000000", 0) == 0 || name.rfind("goods_export/rows:1000000", 0) == 0)
        return "<= 2";
    if (name.rfind("peak_rss/", 0) == 0)
        return "<= 1.10";
    if (name.rfind("server_scan/", 0) == 0)
        return "<= 3";
    if (name.rfind("server_settle/", 0) == 0 || name.rfind("server_tills/", 0) == 0)
        return "<= 2";
    if (name.rfind("scan_during_backup/", 0) == 0 || name.rfind("server_scan_during_dump/", 0) == 0)
        return "<= 1.5";
    if (name.rfind("chain_settle/", 0) == 0)
        return "case - floor < 0.1 ms CPU";
    if (name.rfind("chain_verify/", 0) == 0)
        return "case < 2000 ms";
    if (name.rfind("journal_settle/", 0) == 0)
        return "case - floor < 1 ms CPU";
    if (name.rfind("settle_tenders/", 0) == 0)
        return "case - floor < 0.5 ms CPU";
    if (name.rfind("journal_day/", 0) == 0)
        return "case well under 1000 ms";
    if (name.rfind("scan_quantity/articles:1000000/lines:500", 0) == 0)
        return "<= 1.05";
    if (name.rfind("hold/", 0) == 0 || name.rfind("recall/", 0) == 0)
        return "case < 50 ms";
    if (name.rfind("returns_open/", 0) == 0)
        return "case < 20 ms";
    if (name.rfind("returns_settle/", 0) == 0)
        return "case - floor < 1 ms CPU";
    return "";
}

// The cores this process may run on (taskset narrows them), else the machine's.
unsigned usableCores() {
    cpu_set_t cores;
    // Pid 0 asks for the calling thread's own mask. The fallback below may return 0 when the count
    // is unknown.
    if (sched_getaffinity(0, sizeof cores, &cores) == 0)
        return unsigned(CPU_COUNT(&cores));
    return std::thread::hardware_concurrency();
}

// A missing counter reads as 0, so a caller that must tell absent from zero tests count() first,
// as Finalize does.
double counter(const std::map<std::string, double>& counters, const char* name) {
    auto found = counters.find(name);
    return found == counters.end() ? 0 : found->second;
}

} // namespace

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
    // The repetitions of a case come first, its aggregates next: only these are shown, but
    // the ratio of every repetition is kept for the spread.
    const bool repetitions =
        !runs.empty() && runs.front().run_type == Run::RT_Iteration && runs.front().repetitions > 1;
    if (!repetitions)
        ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred)
            continue;
        std::string name = run.run_name.str();
        // Repetitions and aggregates both pass here, so they meet under one key in m_ratios:
        // scan/articles:1000000/lines:500/manual_time becomes scan/articles:1000000/lines:500.
        // Just the suffix is erased, so anything after it stays in the name.
        if (const auto suffix = name.find("/manual_time"); suffix != std::string::npos)
            name.erase(suffix, std::strlen("/manual_time"));
        if (repetitions) {
            if (auto ratio = run.counters.find("ratio"); ratio != run.counters.end())
                m_ratios[name].push_back(ratio->second.value);
            continue;
        }
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        // With one repetition there is no median: the single run stands for it.
        const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
        // Aggregates other than the median, such as the mean, get no row.
        if (!median && !single)
            continue;
        Row row{name, {}, 0, 0};
        // For a median row the library has taken the median of each counter separately, so ratio
        // need not equal case_ms / floor_ms: the pairs 10/10, 12/4 and 20/8 have medians 12 and 8,
        // yet their median ratio is 2.5, not 1.5.
        for (const auto& [counterName, value] : run.counters)
            row.counters[counterName] = value.value;
        const std::vector<double>& ratios = m_ratios[name];
        // With one repetition the spread is the one ratio; without the repetitions' own
        // reports (aggregates only) there is none to show.
        if (!ratios.empty()) {
            row.lowestRatio = *std::min_element(ratios.begin(), ratios.end());
            row.highestRatio = *std::max_element(ratios.begin(), ratios.end());
        } else if (single) {
            row.lowestRatio = row.highestRatio = counter(row.counters, "ratio");
        }
        m_rows.push_back(row);
    }
}

void SummaryReporter::Finalize() {
    ConsoleReporter::Finalize();
    std::FILE* out = stdout;
    std::fprintf(out, "\nMedians (%u cores; spread: the lowest and highest ratio of the repetitions):\n\n",
                 usableCores());
    std::fprintf(out, "| case | case | floor | ratio | spread | target |\n|---|---:|---:|---:|---|---|\n");
    for (const Row& row : m_rows) {
        // Memory cases carry sizes instead of times and leave the spread cell blank.
        // goods_peak_rss/ matches no prefix in targetOf, so its target is blank as well.
        if (row.name.rfind("peak_rss/", 0) == 0 || row.name.rfind("goods_peak_rss/", 0) == 0) {
            std::fprintf(out, "| %s | %.1f MiB | %.1f MiB | %.3f | | %s |\n", row.name.c_str(),
                         counter(row.counters, "large_MiB"), counter(row.counters, "small_MiB"),
                         counter(row.counters, "ratio"), targetOf(row.name));
            continue;
        }
        char spread[64] = "";
        // A case without a ratio counter keeps both bounds at 0 and gets an empty cell.
        if (row.highestRatio > 0)
            std::snprintf(spread, sizeof spread, "%.2f–%.2f", row.lowestRatio, row.highestRatio);
        std::fprintf(out, "| %s | %.3f ms | %.3f ms | %.2f | %s | %s |\n", row.name.c_str(),
                     counter(row.counters, "case_ms"), counter(row.counters, "floor_ms"),
                     counter(row.counters, "ratio"), spread, targetOf(row.name));
        // This ratio is worked out here from the two times shown, whereas tree_ratio below is a
        // counter of its own.
        if (row.counters.count("slowest_during_ms"))
            std::fprintf(out, "| %s, the slowest scan | %.3f ms | %.3f ms | %.2f | | |\n", row.name.c_str(),
                         counter(row.counters, "slowest_during_ms"), counter(row.counters, "slowest_without_ms"),
                         counter(row.counters, "slowest_during_ms") / counter(row.counters, "slowest_without_ms"));
        if (row.counters.count("tree_ms"))
            std::fprintf(out, "| %s, against a bare window with its widget tree | %.3f ms | %.3f ms | %.2f | | |\n",
                         row.name.c_str(), counter(row.counters, "case_ms"), counter(row.counters, "tree_ms"),
                         counter(row.counters, "tree_ratio"));
    }
    std::fflush(out);
}
