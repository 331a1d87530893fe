#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// The console report, followed by a table of the medians of the counters of each case
// (case and floor times and their ratio), with the target where the case has one.
class SummaryReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    struct Row {
        std::string name;
        std::map<std::string, double> counters;
        bool fromMedian = false;
    };
    std::vector<Row> m_rows;
};
