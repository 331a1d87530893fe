#!/usr/bin/env bash
# Sets up what is missing, builds with warnings as errors, and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
export BUILD_DIR=${BUILD_DIR:-build}
export CORVANE_CMAKE_ARGS="-DCORVANE_WERROR=ON ${CORVANE_CMAKE_ARGS:-}"
bash scripts/setup.sh

# The print-system test needs a CUPS server; it adds its own loopback queue and skips
# when no server answers.
# lpstat -r exits 0 whether or not the scheduler runs: read what it says.
cups_running() { [[ $(lpstat -r 2>/dev/null) == "scheduler is running" ]]; }
if ! cups_running && [[ -x /usr/sbin/cupsd && $(id -u) -eq 0 ]]; then
    /usr/sbin/cupsd
    for _ in $(seq 50); do
        cups_running && break
        sleep 0.1
    done
    cups_running || { echo "The print scheduler (cupsd) did not start." >&2; exit 1; }
fi

cd "$BUILD_DIR"
ctest --output-on-failure -j"$(nproc)"
