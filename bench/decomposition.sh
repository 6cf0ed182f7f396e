#!/usr/bin/env bash
# Feature-decomposition benchmark: jobfilter on a printer whose PPD asks for the job's features as
# PJL (the job is spooled to a file, then copied back) against a plain copy (cat) and against the
# ordinary pass-through, on the pass-through benchmark's job with a few feature lines in its
# setup, with peak memory.
#
#   bash bench/decomposition.sh [--runs N] [--build DIR] [--pages N]
#
# The job (100 000 pages, over 500 MB, by default) is generated under /tmp; the spool file goes to
# the same folder (TMPDIR). Each producer is piped into the same consumer (cat > /dev/null) with
# the input in the page cache; the best of N runs is reported. Everything is deleted afterwards.
# Not part of the test run.
set -euo pipefail
cd "$(dirname "$0")/.."

RUNS=5
BUILD=build
PAGES=100000
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) RUNS=$2; shift 2 ;;
    --build) BUILD=$2; shift 2 ;;
    --pages) PAGES=$2; shift 2 ;;
    *) echo "usage: $0 [--runs N] [--build DIR] [--pages N]" >&2; exit 2 ;;
  esac
done

# shellcheck source=bench/lib/common.sh
. bench/lib/common.sh
JOBFILTER=$(jobfilter_in "$BUILD")
DECOMP_PPD=tests/filter/data/decomp.ppd
PLAIN_PPD=tests/filter/data/plain.ppd

WORK=$(mktemp -d /tmp/zt-bench-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
export TMPDIR="$WORK/spool"
mkdir "$TMPDIR"

job="$WORK/job.ps"
generate "$PAGES" "$(printf '%s\n' \
  '%%BeginFeature: *ZTColorMode Color' '%%EndFeature' '%%BeginFeature: *ZTRGBCorrection None' '%%EndFeature' \
  '%%BeginFeature: *ZTRGBImageType Photo' '%%EndFeature' '%%BeginFeature: *ZTEngineScreen Auto' '%%EndFeature')
" > "$job"
mb=$(( $(stat -c %s "$job") / 1000000 ))
cat "$job" > /dev/null  # into the page cache

: > "$WORK/empty.ps"
baseline=$(PPD=$DECOMP_PPD measure "$JOBFILTER" 1 bench bench 1 "" "$WORK/empty.ps" | cut -d' ' -f3)
read -r cat_s cat_cpu _ < <(measure cat "$job")
read -r plain_s plain_cpu plain_rss < <(PPD=$PLAIN_PPD measure "$JOBFILTER" 1 bench bench 1 "" "$job")
read -r dec_s dec_cpu dec_rss < <(PPD=$DECOMP_PPD measure "$JOBFILTER" 1 bench bench 1 "" "$job")
left=$(find "$TMPDIR" -type f | wc -l)

row() { printf '%-14s %7s %8s %8s %8s %12s %16s\n' "$@"; }
row path job_MB secs cpu_s vs_cat jf_peak_KiB spool_files_left
row cat "$mb" "$cat_s" "$cat_cpu" 1.00x - -
row pass-through "$mb" "$plain_s" "$plain_cpu" "$(ratio "$plain_s" "$cat_s")" "$plain_rss" -
row decomposition "$mb" "$dec_s" "$dec_cpu" "$(ratio "$dec_s" "$cat_s")" "$dec_rss" "$left"
echo
echo "secs: best wall-clock seconds of the pipeline, cpu_s: best processor seconds of the producer,"
echo "over $RUNS runs. jobfilter peak resident memory with an empty decomposition job: $baseline KiB."
echo "goal: decomposition at most 3.00x cat (the job is written twice); peak memory bounded, near the empty job's"
