#!/usr/bin/env bash
# Start-up benchmark: a one-page job without tickets through jobfilter and through CUPS's pstops,
# both with a sample PPD, both reading the job file named in argument 6: the mean time per job
# (hyperfine) and the smallest peak resident memory of N runs (/usr/bin/time -v). CUPS starts the
# filter once per job, so for small jobs this is most of the filter's cost.
#
#   bash bench/startup.sh [--runs N] [--build DIR] [--jobfilter PATH]
#
# Not part of the test run.
set -euo pipefail
cd "$(dirname "$0")/.."

RUNS=200
BUILD=build
JOBFILTER=
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) RUNS=$2; shift 2 ;;
    --build) BUILD=$2; shift 2 ;;
    --jobfilter) JOBFILTER=$2; shift 2 ;;
    *) echo "usage: $0 [--runs N] [--build DIR] [--jobfilter PATH]" >&2; exit 2 ;;
  esac
done

# shellcheck source=bench/lib/common.sh
. bench/lib/common.sh
[ -n "$JOBFILTER" ] || JOBFILTER=$(jobfilter_in "$BUILD")
JOBFILTER=$(realpath "$JOBFILTER")
PSTOPS=$(cups-config --serverbin)/filter/pstops
command -v hyperfine >/dev/null || { echo "hyperfine is needed" >&2; exit 1; }

WORK=$(mktemp -d /tmp/zt-startup-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
generate 1 >"$WORK/job.ps"
export PPD=$PWD/ppd/zentro-cp5000.ppd

peak_kb() {  # the smallest peak resident memory ("Maximum resident set size") of 20 runs of "$@"
  local best=0 kb
  for _ in $(seq 20); do
    /usr/bin/time -v -o "$WORK/time.txt" "$@" >/dev/null 2>&1
    kb=$(awk '/Maximum resident/ { print $NF }' "$WORK/time.txt")
    if [ "$best" -eq 0 ] || [ "$kb" -lt "$best" ]; then best=$kb; fi
  done
  echo "$best"
}

hyperfine -N --warmup 20 --runs "$RUNS" --export-json "$WORK/times.json" \
  -n jobfilter "$JOBFILTER 1 alice title 1 '' $WORK/job.ps" \
  -n pstops "$PSTOPS 1 alice title 1 '' $WORK/job.ps" >/dev/null
echo "| filter | mean time per job | peak memory |"
echo "|---|---|---|"
for name in jobfilter pstops; do
  bin=$JOBFILTER
  [ "$name" = pstops ] && bin=$PSTOPS
  mean=$(python3 -c "import json, sys
r = [x for x in json.load(open(sys.argv[1]))['results'] if x['command'] == sys.argv[2]][0]
print('%.2f ms ± %.2f' % (r['mean'] * 1000, r['stddev'] * 1000))" "$WORK/times.json" "$name")
  echo "| $name | $mean | $(peak_kb "$bin" 1 alice title 1 '' "$WORK/job.ps") KB |"
done
