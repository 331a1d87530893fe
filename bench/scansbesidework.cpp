/*
 * Times scans on the calling thread while a job runs on a second one, then the same number of
 * scans without it. The atomic flag ends the first series, and the join makes the job's error text
 * available to this thread. Only then do afterWork and the second series run.
 */
#include "scansbesidework.h"

#include "pairedtiming.h"

#include "backup/threadpriority.h"
#include "core/failure.h"

#include <algorithm>
#include <atomic>
#include <numeric>
#include <thread>
#include <vector>

namespace {

double meanOf(const std::vector<double>& values) {
    return values.empty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

} // namespace

void timeScansBesideWork(benchmark::State& state, const std::function<double()>& scan,
                         const std::function<void()>& work, const std::function<void()>& afterWork) {
    PairedTiming timing;
    double slowestDuring = 0;
    double slowestWithout = 0;
    for (auto _ : state) {
        std::atomic_bool done{false};
        QString error;
        std::thread beside([&] {
            // As the till's background work: behind the till, and so is any program it starts.
            yieldToTheTill();
            try {
                work();
            } catch (const Failure& failure) {
                error = failure.message();
            }
            // Also reached after a Failure, so the scan loop below ends in that case too.
            done = true;
        });
        std::vector<double> during;
        while (!done.load())
            during.push_back(scan());
        beside.join();
        afterWork();
        if (!error.isEmpty()) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        std::vector<double> without;
        // Equal numbers of scans keep the comparison of the slowest ones fair, since a longer
        // series has more chances of an outlier.
        while (without.size() < during.size())
            without.push_back(scan());
        slowestDuring = std::max(slowestDuring, *std::max_element(during.begin(), during.end()));
        slowestWithout = std::max(slowestWithout, *std::max_element(without.begin(), without.end()));
        timing.add(state, meanOf(during), meanOf(without));
    }
    timing.report(state);
    state.counters["slowest_during_ms"] = 1000 * slowestDuring;
    state.counters["slowest_without_ms"] = 1000 * slowestWithout;
}
