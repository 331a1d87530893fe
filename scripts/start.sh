#!/usr/bin/env bash
# Sets up what is missing, builds, installs the programs into the shop's program folder and
# starts the till from there. The folder is ./shop/ or $CORVANE_SHOP; it keeps the shop
# database and Config.ini, so deleting the build folder loses nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
shop=${CORVANE_SHOP:-$PWD/shop}
cmake --install "${BUILD_DIR:-build}" --prefix "$shop"
exec "$shop/corvane"
