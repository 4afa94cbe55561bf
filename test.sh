#!/usr/bin/env bash
# Installs what is missing, builds the program with its tests in two forms (with the
# sanitizers, and optimised as ./run.sh builds it) and runs every test in each.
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

# Both forms of the build run every test, one after the other:
#  - sanitize: AddressSanitizer and UndefinedBehaviorSanitizer, into $BUILD_DIR. The
#    system's libraries are linked statically, as ./run.sh links them: the tests run
#    in the start-up order users get, and the sanitizer sees the whole program as one,
#    so its initialisation-order check (below) covers every file. The debug
#    information is line tables only (-g1, enough for the sanitizers' reports), which
#    keeps the fifty-odd links short. This build also compiles every source of the
#    program for Windows, each file alone (cmake/WindowsSyntaxCheck.cmake; syntax
#    only), and every test file alone (syntax only, without the tests' precompiled
#    headers): about 50 minutes of CPU together when cold (measured under load; the
#    test files about 7 seconds each), only the changed files afterwards. These
#    checks make nothing a test runs, so they are built beside the
#    tests, at the lowest priority (target source_checks): the tests wait for timers
#    and servers, and the checks take the idle processor. test.sh waits for them
#    before it ends and fails when one fails (their output is in
#    <build folder>/source-checks.log).
#  - release: the program as ./run.sh builds it (RelWithDebInfo: -O2, NDEBUG, static,
#    no sanitizer), into $RELEASE_BUILD_DIR, with the benchmarks, which measure
#    nothing under a sanitizer. Faults that the sanitizer's allocator hides (memory
#    reused at once, optimised code) show here. Its debug information is line tables
#    only too; the level of debug information does not change the code.
# TEST_FORMS names the forms to run ("sanitize release" unless set); the arguments go
# to ctest in each. The tests that read only the sources (the format and the module
# index, label "sources") run in the first form only.
RELEASE_BUILD_DIR=${RELEASE_BUILD_DIR:-build-test-release}
TEST_FORMS=${TEST_FORMS:-sanitize release}

export QT_QPA_PLATFORM=offscreen
# Temporary files (the tests' own folders, the compilers' intermediate files) go to a
# folder of this run's own on a memory file system where the machine has one with
# room. The tests save thousands of times, each save synced to disk as the program
# does it; on a virtual machine's disk, busy beside the compiles, the syncs cost more
# than the tests' own work, and what the tests check is the same on either file
# system. Tests that need a second file system find the disk's (tests/support/no_trash.h).
run_tmp=
if [ -d /dev/shm ] && [ -w /dev/shm ] && [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ] &&
  [ "$(df -Pk /dev/shm | awk 'NR == 2 { print $4 }')" -ge 4194304 ]; then
  run_tmp=$(mktemp -d /dev/shm/kelst-test-XXXXXX)
  export TMPDIR=$run_tmp
fi
checks_pid=
cleanup() {
  if [ -n "$checks_pid" ]; then kill -- -"$checks_pid" 2>/dev/null || true; fi
  if [ -n "$run_tmp" ]; then rm -rf "$run_tmp"; fi
}
trap cleanup EXIT
# A namespace-scope object whose initializer reads another file's object that is made
# at run time fails the run, whatever order the link gave the two files. Freed memory
# is overwritten: Qt's own code is not instrumented, and a read of a deleted object
# there must fail here, not only in the optimised build where the memory is reused.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}:check_initialization_order=1:strict_init_order=1:max_free_fill_size=4096:free_fill_byte=190
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

for form in $TEST_FORMS; do
  case "$form" in
    sanitize)
      cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELST_SANITIZE=ON \
        -DKELST_SHARED_LIBS=OFF -DKELST_BUILD_BENCH=OFF -DKELST_WINDOWS_SYNTAX_CHECK=ON \
        -DKELST_TEST_FILES_ALONE=ON -DKELST_SOURCE_CHECKS_APART=ON -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" >/dev/null
      dir=$BUILD_DIR ;;
    release)
      cmake -S . -B "$RELEASE_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKELST_SANITIZE=OFF -DKELST_SHARED_LIBS=OFF -DKELST_BUILD_BENCH=ON \
        -DKELST_WINDOWS_SYNTAX_CHECK=OFF -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
      dir=$RELEASE_BUILD_DIR ;;
    *)
      echo "test.sh: unknown form '$form' in TEST_FORMS (sanitize, release)" >&2
      exit 2 ;;
  esac
  echo "== $form: building in $dir"
  cmake --build "$dir" -j "$JOBS"
  if [ "$form" = sanitize ]; then
    echo "== sanitize: source checks beside the tests (log: $dir/source-checks.log)"
    checks_log=$dir/source-checks.log
    # A session of its own, so that the exit trap can stop the whole build. Where the
    # kernel groups the processor's time by session (autogroup), a nice value counts
    # only inside its session: a new session would take an equal share against the
    # tests whatever its nice value, so the session's own share is lowered too.
    setsid sh -c 'if [ -w /proc/self/autogroup ]; then echo 19 >/proc/self/autogroup; fi
                  exec nice -n 19 "$@"' sh \
      cmake --build "$dir" -j "$JOBS" --target source_checks >"$checks_log" 2>&1 &
    checks_pid=$!
  fi
  echo "== $form: testing"
  ctest --test-dir "$dir" --output-on-failure -j "$JOBS" ${only_build_tests:+-LE sources} "$@"
  only_build_tests=1
done
if [ -n "$checks_pid" ]; then
  echo "== sanitize: waiting for the source checks"
  if ! wait "$checks_pid"; then
    checks_pid=
    grep -v '^\[[0-9]*/[0-9]*\] ' "$checks_log" >&2 || true
    echo "test.sh: the source checks failed ($checks_log)" >&2
    exit 1
  fi
  checks_pid=
  tail -n 1 "$checks_log"
fi
