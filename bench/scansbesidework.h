#pragma once

#include <benchmark/benchmark.h>

#include <functional>

// Each turn runs work once on a thread of its own, the scan one after another until it has
// ended (the case), then as many scans again without it (the floor); the means of the two
// are the turn's figures, and the slowest scan of each is reported beside them. afterWork
// runs untimed between the two. Work that throws Failure ends the benchmark with its message.
void timeScansBesideWork(benchmark::State& state, const std::function<double()>& scan,
                         const std::function<void()>& work, const std::function<void()>& afterWork);
