#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// The console report of the aggregates, followed by a table of the medians of the counters
// of each case (case and floor times and their ratio) with the spread of the ratio over the
// repetitions, and the target where the case has one.
class SummaryReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    struct Row {
        std::string name;
        std::map<std::string, double> counters;
        double lowestRatio = 0;
        double highestRatio = 0;
    };
    std::vector<Row> m_rows;
    // The ratio of each repetition, by case, until the case's aggregates arrive.
    std::map<std::string, std::vector<double>> m_ratios;
};
