#!/usr/bin/env bash
# Sets everything up, then builds and runs every test twice: once in an ordinary build and
# once under AddressSanitizer and UndefinedBehaviorSanitizer (the presets ordinary and sanitizer
# of CMakePresets.json); then short fuzz runs (scripts/fuzz.sh, the preset fuzz). CI runs
# scripts/lint.sh first.
set -euo pipefail
cd "$(dirname "$0")/.."
# .ci/run has set up already (and run scripts/lint.sh) when it sets ZT_SETUP_DONE.
[ -n "${ZT_SETUP_DONE:-}" ] || bash scripts/setup.sh

JOBS=${JOBS:-$(nproc)}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# The builds of CMakePresets.json: build/ and build-san/.
run_build() {
  local preset=$1 dir=$2
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$JOBS"
  (cd "$dir" && ctest --output-on-failure -j "$JOBS" --timeout 600)
}

# Every build treats compiler warnings as errors: the tree builds without any.
echo "== ordinary build =="
run_build ordinary build
echo "== sanitizer build (ASan + UBSan) =="
run_build sanitizer build-san

echo "== short fuzz runs =="
ZT_WERROR=ON bash scripts/fuzz.sh --short
echo "all tests passed"
