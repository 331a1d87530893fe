#!/usr/bin/env bash
# Sets up what is missing, builds with warnings as errors, and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
export BUILD_DIR=${BUILD_DIR:-build}
export CORVANE_CMAKE_ARGS="-DCORVANE_WERROR=ON ${CORVANE_CMAKE_ARGS:-}"
bash scripts/setup.sh
cd "$BUILD_DIR"
ctest --output-on-failure -j"$(nproc)"
