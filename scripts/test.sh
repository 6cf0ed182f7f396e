#!/usr/bin/env bash
# Sets everything up, then builds and runs every test twice: once in an ordinary build and
# once under AddressSanitizer and UndefinedBehaviorSanitizer; then short fuzz runs. The builds
# are those of CMakePresets.json (ordinary, sanitizer, fuzz). CI runs scripts/lint.sh first.
set -euo pipefail
cd "$(dirname "$0")/.."
# .ci/run has set up already (and run scripts/lint.sh) when it sets ZT_SETUP_DONE.
[ -n "${ZT_SETUP_DONE:-}" ] || bash scripts/setup.sh

JOBS=${JOBS:-$(nproc)}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
  (cd "$dir" && ctest --output-on-failure -j "$JOBS" --timeout 600)
}

# Every build treats compiler warnings as errors: the tree builds without any.
echo "== ordinary build =="
run_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZT_WERROR=ON
echo "== sanitizer build (ASan + UBSan) =="
run_build build-san -DCMAKE_BUILD_TYPE=Debug -DZT_SANITIZE=ON -DZT_WERROR=ON

echo "== short fuzz runs =="
ZT_WERROR=ON bash scripts/fuzz.sh --short
echo "all tests passed"
