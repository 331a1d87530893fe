#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

// A case and its floor timed in turns within one benchmark, so that both meet the same
// state of the machine. The iteration time is the case's; the counters give both means and
// their ratio, of which the report takes the median over the repetitions.
class PairedTiming {
public:
    template <typename Work> static double seconds(Work&& work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // One turn of each, the case first on even turns and the floor first on odd ones, so
    // that neither always meets the state the other leaves. afterEach runs untimed after
    // each of the two.
    template <typename Case, typename Floor, typename After>
    void turn(benchmark::State& state, Case&& caseWork, Floor&& floorWork, After&& afterEach) {
        double caseSeconds = 0;
        double floorSeconds = 0;
        const auto runCase = [&] {
            caseSeconds = seconds(caseWork);
            afterEach();
        };
        const auto runFloor = [&] {
            floorSeconds = seconds(floorWork);
            afterEach();
        };
        if (m_count % 2 == 0) {
            runCase();
            runFloor();
        } else {
            runFloor();
            runCase();
        }
        add(state, caseSeconds, floorSeconds);
    }

    void add(benchmark::State& state, double caseSeconds, double floorSeconds) {
        m_case += caseSeconds;
        m_floor += floorSeconds;
        ++m_count;
        state.SetIterationTime(caseSeconds);
    }

    // The turns added so far.
    int turns() const { return m_count; }

    void report(benchmark::State& state) const {
        if (m_count == 0)
            return;
        state.counters["case_ms"] = 1000 * m_case / m_count;
        state.counters["floor_ms"] = 1000 * m_floor / m_count;
        state.counters["ratio"] = m_floor > 0 ? m_case / m_floor : 0;
    }

private:
    double m_case = 0;
    double m_floor = 0;
    int m_count = 0;
};
