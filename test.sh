#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

BUILD_DIR=${BUILD_DIR:-build-test}
JOBS=${JOBS:-$(nproc)}

if command -v ccache >/dev/null 2>&1; then
  export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/kelst-ccache}
  export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
  # Paths relative to the checkout, so several checkouts share one cache.
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
  export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
  # Precompiled headers: ccache may use them only with this sloppiness.
  export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
fi

# The system's libraries are linked statically, as ./run.sh builds the program: the
# tests run in the start-up order users get, and the sanitizer sees the whole program
# as one, so its initialisation-order check (below) covers every file. Each test
# program then holds the whole program: the debug information is line tables only
# (-g1, enough for the sanitizers' reports), which keeps the fifty-odd links short
# and their files small.
# The build includes the Windows compile of the platform, syntax only
# (cmake/WindowsSyntaxCheck.cmake; a few minutes of CPU when cold, spread over the
# build's jobs, and only the changed files afterwards).
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELST_SANITIZE=ON -DKELST_SHARED_LIBS=OFF \
  -DKELST_WINDOWS_SYNTAX_CHECK=ON -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"

export QT_QPA_PLATFORM=offscreen
# A namespace-scope object whose initializer reads another file's object that is made
# at run time fails the run, whatever order the link gave the two files.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" "$@"
