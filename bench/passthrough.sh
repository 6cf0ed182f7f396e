#!/usr/bin/env bash
# Pass-through benchmark: how jobfilter compares with a plain copy (cat) and with CUPS's own
# PostScript filter (pstops) on large DSC PostScript jobs, and how much memory it takes.
#
#   bash bench/passthrough.sh [--runs N] [--build DIR]
#
# Generates under /tmp a 50 MB job (10 000 pages) and a job of over 500 MB (100 000 pages), each page
# ending in "ep"; pipes each producer into the same consumer (cat > /dev/null) with the input in
# the page cache; reports the best of N runs, the ratio to cat and the peak resident memory.
# The jobs are deleted afterwards. Not part of the test run.
set -euo pipefail
cd "$(dirname "$0")/.."

RUNS=5
BUILD=build
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) RUNS=$2; shift 2 ;;
    --build) BUILD=$2; shift 2 ;;
    *) echo "usage: $0 [--runs N] [--build DIR]" >&2; exit 2 ;;
  esac
done

# shellcheck source=bench/lib/common.sh
. bench/lib/common.sh
JOBFILTER=$(jobfilter_in "$BUILD")
PSTOPS="$(cups-config --serverbin)/filter/pstops"
[ -x "$PSTOPS" ] || PSTOPS=""

WORK=$(mktemp -d /tmp/zt-bench-XXXXXX)
trap 'rm -rf "$WORK"' EXIT

# What the filter holds before it copies a byte: the program and its shared libraries.
: > "$WORK/empty.ps"
baseline=$(measure "$JOBFILTER" 1 bench bench 1 "" "$WORK/empty.ps" | cut -d' ' -f3)

printf '%-8s %5s | %7s %7s | %7s %7s %7s %9s | %8s %7s\n' \
  pages MB cat_s cat_cpu jf_s jf_cpu jf/cat jf_KiB pstops_s ps/cat
for pages in 10000 100000; do
  job="$WORK/job-$pages.ps"
  generate "$pages" > "$job"
  mb=$(( $(stat -c %s "$job") / 1000000 ))
  cat "$job" > /dev/null  # into the page cache
  read -r cat_s cat_cpu _ < <(measure cat "$job")
  read -r jf_s jf_cpu jf_rss < <(measure "$JOBFILTER" 1 bench bench 1 "" "$job")
  ps_s="n/a"
  ps_ratio="n/a"
  if [ -n "$PSTOPS" ]; then
    read -r ps_s _ _ < <(measure "$PSTOPS" 1 bench bench 1 "" "$job")
    ps_ratio=$(ratio "$ps_s" "$cat_s")
  fi
  printf '%-8s %5s | %7s %7s | %7s %7s %7s %9s | %8s %7s\n' "$pages" "$mb" "$cat_s" "$cat_cpu" \
    "$jf_s" "$jf_cpu" "$(ratio "$jf_s" "$cat_s")" "$jf_rss" "$ps_s" "$ps_ratio"
  rm -f "$job"
done
echo
echo "times: best wall-clock seconds of the pipeline and best processor seconds of the producer over"
echo "$RUNS runs; jf_KiB: peak resident memory of jobfilter. With an empty job (just the program and"
echo "its shared libraries: libcups with its TLS, Kerberos and Avahi chain, ICU, libstdc++) it is"
echo "$baseline KiB."
echo "jobfilter enlarges its output pipe to 1 MiB (the pipe of cat keeps the system's default)."
echo "goal: jobfilter at most 1.30x cat; peak memory under 8192 KiB, not growing with the job"
