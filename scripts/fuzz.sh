#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) in build-fuzz/ and runs them.
#
#   scripts/fuzz.sh --short                          every target for a short fixed time (CI)
#   scripts/fuzz.sh --seconds N [--jobs J] [target...]
#                                                    each named target (default: all) for N seconds,
#                                                    J workers in parallel (default 1)
#
# Targets: job (a whole filter job), text (the filter's text functions), panel (the panels'
# decoders), args (printdialog's command line), plist (the platform's property-list, string-table
# and interface-file readers). Each run starts from the checked-in seeds
# (tests/fuzz/corpus/<target>) and keeps what it finds in build-fuzz/fuzz-work/<target>, so later
# runs go on from there. Any crash, sanitizer report, leak or broken property stops the run: the
# input is written to build-fuzz/fuzz-work/artifacts/ and the script fails. At the end it prints,
# per target, the executions and the coverage (libFuzzer's cov and ft) of the whole corpus kept.
# ZT_WERROR=ON in the environment turns compiler warnings into errors, as scripts/test.sh does.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

ALL_TARGETS=(job text panel args plist)
# Seconds per target for --short: a few minutes in all, most of it for the whole job.
declare -A SHORT_SECONDS=([job]=100 [text]=30 [panel]=30 [args]=20 [plist]=30)
# The job target needs room for lines longer than the copier's 8065-byte piece, the plist target
# for the panels' interface files (24 KB).
declare -A MAX_LEN=([job]=20000 [text]=4096 [panel]=4096 [args]=2048 [plist]=32768)

usage() {
  sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
}

mode=""
seconds=0
jobs=1
targets=()
while [ $# -gt 0 ]; do
  case $1 in
    --short) mode=short ;;
    --seconds) mode=seconds; seconds=${2:-}; shift ;;
    --jobs) jobs=${2:-}; shift ;;
    -h|--help) usage ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; usage ;;
    *) targets+=("$1") ;;
  esac
  shift
done
[ -n "$mode" ] || usage
if [ "$mode" = seconds ] && ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
  echo "fuzz.sh: --seconds needs a positive number" >&2; exit 2
fi
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then echo "fuzz.sh: --jobs needs a positive number" >&2; exit 2; fi
[ ${#targets[@]} -gt 0 ] || targets=("${ALL_TARGETS[@]}")
for t in "${targets[@]}"; do
  [[ " ${ALL_TARGETS[*]} " == *" $t "* ]] || { echo "fuzz.sh: no target $t (${ALL_TARGETS[*]})" >&2; exit 2; }
done

BUILD=$ROOT/build-fuzz
WORK=$BUILD/fuzz-work
BUILD_JOBS=${JOBS:-$(nproc)}

echo "== fuzz build (clang, ASan + UBSan) =="
# The preset fuzz of CMakePresets.json (clang, these sanitizers, ZT_FUZZ=ON) in build-fuzz/.
cmake --preset fuzz "-DZT_WERROR=${ZT_WERROR:-OFF}" >/dev/null
cmake --build "$BUILD" -j "$BUILD_JOBS" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$ROOT/tests/fuzz/lsan.supp}
mkdir -p "$WORK/artifacts"

summary=()
failed=0
for t in "${targets[@]}"; do
  bin=$BUILD/tests/fuzz/fuzz_$t
  corpus=$WORK/$t
  logs=$WORK/$t-logs
  mkdir -p "$corpus"
  rm -rf "$logs" && mkdir -p "$logs"
  rm -f "$WORK/artifacts/$t-"*
  time=$([ "$mode" = short ] && echo "${SHORT_SECONDS[$t]}" || echo "$seconds")
  echo "== fuzz $t: $time s, $jobs worker(s) =="
  args=(-max_total_time="$time" -max_len="${MAX_LEN[$t]}" -dict="$ROOT/tests/fuzz/$t.dict"
        -artifact_prefix="$WORK/artifacts/$t-" -print_final_stats=1)
  status=0
  if [ "$jobs" -gt 1 ]; then
    (cd "$logs" && "$bin" "${args[@]}" -jobs="$jobs" -workers="$jobs" "$corpus" "$ROOT/tests/fuzz/corpus/$t" \
      >"$logs/main.log" 2>&1) || status=$?
    # Each worker writes its own log; one that broke a property shows it there.
    grep -l -E "ERROR: |property failed|runtime error" "$logs"/fuzz-*.log >/dev/null 2>&1 && status=1
  else
    "$bin" "${args[@]}" "$corpus" "$ROOT/tests/fuzz/corpus/$t" >"$logs/fuzz-0.log" 2>&1 || status=$?
  fi
  runs=$(cat "$logs"/fuzz-*.log 2>/dev/null | sed -n 's/^stat::number_of_executed_units: *//p' | awk '{s+=$1} END {print s+0}')
  if [ "$status" -ne 0 ]; then
    failed=1
    echo "fuzz $t FAILED; the log ends:" >&2
    for log in "$logs"/*.log; do
      if grep -q -E "ERROR: |property failed|runtime error" "$log"; then tail -n 60 "$log" >&2; fi
    done
    for artifact in "$WORK/artifacts/$t-"*; do
      if [ -e "$artifact" ]; then echo "  artifact: $artifact" >&2; fi
    done
    summary+=("$t: FAILED after $runs executions")
    continue
  fi
  # Coverage of everything the corpus now holds, seeds included.
  cov=$("$bin" -runs=0 -max_len="${MAX_LEN[$t]}" "$corpus" "$ROOT/tests/fuzz/corpus/$t" 2>&1 |
        sed -n 's/.*INITED cov: \([0-9]*\) ft: \([0-9]*\) corp: \([^ ]*\).*/cov \1, ft \2, corpus \3/p' | tail -n 1)
  summary+=("$t: $runs executions, $cov")
done

echo "== fuzz summary =="
printf '  %s\n' "${summary[@]}"
if [ "$failed" -ne 0 ]; then
  echo "fuzzing found a fault: reproduce with $BUILD/tests/fuzz/fuzz_<target> <artifact>" >&2
  exit 1
fi
echo "fuzz: no crash and no property failure"
