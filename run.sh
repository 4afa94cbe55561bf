#!/usr/bin/env bash
# Installs what is missing, builds and starts the program. Arguments go to kelst
# (the first word may be the number of a data file to open).
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

BUILD_DIR=${BUILD_DIR:-build}
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/kelst-ccache}
fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELST_BUILD_TESTS=OFF -DKELST_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target kelst
exec "$BUILD_DIR/kelst" "$@"
