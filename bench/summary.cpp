#include "summary.h"

#include <cstdio>
#include <thread>

namespace {

// The targets: the ratio a case must stay within.
const char* targetOf(const std::string& name) {
    if (name.rfind("scan/articles:1000000/lines:500", 0) == 0)
        return "<= 2";
    if (name.rfind("search/", 0) == 0)
        return "<= 1.5";
    if (name.rfind("startup/", 0) == 0)
        return "<= 1.5";
    if (name.rfind("goods_import/rows:1000000", 0) == 0 || name.rfind("goods_export/rows:1000000", 0) == 0)
        return "<= 2";
    if (name.rfind("peak_rss/", 0) == 0)
        return "<= 1.10";
    if (name.rfind("journal_settle/", 0) == 0)
        return "case - floor < 1 ms CPU";
    if (name.rfind("journal_day/", 0) == 0)
        return "case well under 1000 ms";
    return "";
}

double counter(const std::map<std::string, double>& counters, const char* name) {
    auto found = counters.find(name);
    return found == counters.end() ? 0 : found->second;
}

} // namespace

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred)
            continue;
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        // With one repetition there is no median: the single run stands for it.
        const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
        if (!median && !single)
            continue;
        Row row{run.run_name.str(), {}, median};
        for (const auto& [name, value] : run.counters)
            row.counters[name] = value.value;
        m_rows.push_back(row);
    }
}

void SummaryReporter::Finalize() {
    ConsoleReporter::Finalize();
    std::FILE* out = stdout;
    std::fprintf(out, "\nMedians (%u cores):\n\n", std::thread::hardware_concurrency());
    std::fprintf(out, "| case | case | floor | ratio | target |\n|---|---:|---:|---:|---|\n");
    for (const Row& row : m_rows) {
        if (row.name.rfind("peak_rss/", 0) == 0 || row.name.rfind("goods_peak_rss/", 0) == 0) {
            std::fprintf(out, "| %s | %.1f MiB | %.1f MiB | %.3f | %s |\n", row.name.c_str(),
                         counter(row.counters, "large_MiB"), counter(row.counters, "small_MiB"),
                         counter(row.counters, "ratio"), targetOf(row.name));
            continue;
        }
        std::fprintf(out, "| %s | %.3f ms | %.3f ms | %.2f | %s |\n", row.name.c_str(),
                     counter(row.counters, "case_ms"), counter(row.counters, "floor_ms"),
                     counter(row.counters, "ratio"), targetOf(row.name));
        if (row.counters.count("label_ms"))
            std::fprintf(out, "| %s, against a window with one Chinese label | %.3f ms | %.3f ms | %.2f | |\n",
                         row.name.c_str(), counter(row.counters, "case_ms"), counter(row.counters, "label_ms"),
                         counter(row.counters, "label_ratio"));
    }
    std::fflush(out);
}
