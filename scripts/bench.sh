#!/usr/bin/env bash
# Sets up what is missing, builds, and runs the benchmarks; arguments go to corvane-bench
# (e.g. --corvane_sizes=small, --benchmark_filter=scan, --benchmark_repetitions=9).
set -euo pipefail
cd "$(dirname "$0")/.."
export BUILD_DIR=${BUILD_DIR:-build}
bash scripts/setup.sh
export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 LC_ALL=C.UTF-8
exec "$BUILD_DIR/bench/corvane-bench" "$@"
