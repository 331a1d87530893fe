#!/usr/bin/env bash
# Installs what is missing (Debian packages, as root) and builds the program and its tests.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev libqt6sql6-sqlite qt6-qpa-plugins qt6-translations-l10n libgl-dev
    fonts-wqy-zenhei fonts-noto-cjk
    xdg-utils
    poppler-utils cups cups-client libcups2-dev
    libzint-dev zbar-tools
    dpkg-dev file desktop-file-utils adduser xvfb xdotool
    libbenchmark-dev libsqlite3-dev
    xvfb valgrind libx11-dev libxtst-dev libxdamage-dev
    postgresql postgresql-client libqt6sql6-psql libpq-dev
)

missing=()
for package in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    if [[ $(id -u) -ne 0 ]]; then
        echo "Run as root to install the missing packages." >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    # Another install may hold the package lock for a while (a second build, unattended upgrades).
    apt-get -o DPkg::Lock::Timeout=600 update -qq
    apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
fi

BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CORVANE_CMAKE_ARGS:-}
cmake --build "$BUILD_DIR" -j"$(nproc)"
