#!/usr/bin/env bash
# Sets up what is missing, builds, and runs the benchmarks; arguments go to corvane-bench
# (e.g. --corvane_sizes=small, --benchmark_filter=scan, --benchmark_repetitions=15).
# With --instructions, instead of the clock: instruction counts under valgrind's callgrind
# for one scan at 1,000,000 articles and 500 lines and for the start-ups, beside their floors.
set -euo pipefail
cd "$(dirname "$0")/.."
export BUILD_DIR=${BUILD_DIR:-build}
bash scripts/setup.sh
export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 LC_ALL=C.UTF-8
if [[ ${1:-} == --instructions ]]; then
    shift
    exec "$BUILD_DIR/bench/corvane-bench" --corvane_instructions "$@"
fi
exec "$BUILD_DIR/bench/corvane-bench" "$@"
