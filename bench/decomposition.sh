#!/usr/bin/env bash
# Feature-decomposition benchmark: jobfilter on a printer whose PPD asks for the job's features as
# PJL (the job is spooled to a file, then copied back) against a plain copy (cat) and against the
# ordinary pass-through, on the same DSC PostScript job of over 500 MB, with peak memory.
#
#   bash bench/decomposition.sh [--runs N] [--build DIR] [--pages N]
#
# The job (100 000 pages, each ending in "ep", with a few feature lines in its setup) is generated
# under /tmp; the spool file goes to the same folder (TMPDIR). Each producer is piped into the same
# consumer (cat > /dev/null) with the input in the page cache; the best of N runs is reported.
# Everything is deleted afterwards. Not part of the test run.
set -euo pipefail
cd "$(dirname "$0")/.."

RUNS=3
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

JOBFILTER="$BUILD/filter/jobfilter"
if [ ! -x "$JOBFILTER" ]; then
  cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BUILD" -j "$(nproc)" --target jobfilter >/dev/null
fi
DECOMP_PPD=tests/filter/data/decomp.ppd
PLAIN_PPD=tests/filter/data/plain.ppd

WORK=$(mktemp -d /tmp/zt-bench-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
export TMPDIR="$WORK/spool"
mkdir "$TMPDIR"

# A DSC job of the given page count; every page is about 5.3 KB of text drawing.
generate() {
  perl -e '
    my $pages = shift;
    my $body = "";
    $body .= sprintf("72 %d moveto (Line %02d of the page: the quick brown fox jumps over the lazy dog) show\n",
                     760 - 8 * $_, $_) for 1 .. 56;
    $body .= "0.5 setgray 72 72 468 648 rectstroke 0 setgray\n" x 24;
    print "%!PS-Adobe-3.0\n%%Creator: zentro bench\n%%Pages: $pages\n%%EndComments\n",
          "%%BeginProlog\n/pgsave 0 def\n/bp {/pgsave save def} bind def\n",
          "/ep {pgsave restore showpage} bind def\n%%EndProlog\n",
          "%%BeginSetup\n",
          "%%BeginFeature: *ZTColorMode Color\n%%EndFeature\n",
          "%%BeginFeature: *ZTRGBCorrection None\n%%EndFeature\n",
          "%%BeginFeature: *ZTRGBImageType Photo\n%%EndFeature\n",
          "%%BeginFeature: *ZTEngineScreen Auto\n%%EndFeature\n",
          "/Helvetica findfont 7 scalefont setfont\n%%EndSetup\n";
    for my $p (1 .. $pages) {
      print "%%Page: $p $p\nbp\n%%EndPageSetup\n", $body, "ep\n";
    }
    print "%%Trailer\n%%EOF\n";
  ' "$1"
}

# Runs "$@" with its output piped into the consumer; prints "seconds peak-KiB" of the best run.
measure() {
  local best="" bestrss="" start end secs rss
  for _ in $(seq "$RUNS"); do
    start=$(date +%s.%N)
    /usr/bin/time -f %M -o "$WORK/rss" "$@" 2>/dev/null | cat > /dev/null
    end=$(date +%s.%N)
    secs=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
    rss=$(tail -1 "$WORK/rss")
    if [ -z "$best" ] || awk -v s="$secs" -v b="$best" 'BEGIN { exit !(s < b) }'; then best=$secs; fi
    if [ -z "$bestrss" ] || [ "$rss" -gt "$bestrss" ]; then bestrss=$rss; fi
  done
  printf '%.3f %s\n' "$best" "$bestrss"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'; }

job="$WORK/job.ps"
generate "$PAGES" > "$job"
mb=$(( $(stat -c %s "$job") / 1000000 ))
cat "$job" > /dev/null  # into the page cache

: > "$WORK/empty.ps"
baseline=$(PPD=$DECOMP_PPD measure "$JOBFILTER" 1 bench bench 1 "" "$WORK/empty.ps" | cut -d' ' -f2)
read -r cat_s _ < <(measure cat "$job")
read -r plain_s plain_rss < <(PPD=$PLAIN_PPD measure "$JOBFILTER" 1 bench bench 1 "" "$job")
read -r dec_s dec_rss < <(PPD=$DECOMP_PPD measure "$JOBFILTER" 1 bench bench 1 "" "$job")
left=$(find "$TMPDIR" -type f | wc -l)

printf '%-14s %8s %9s %12s %9s %14s\n' path job_MB secs vs_cat jf_peak_KiB spool_files_left
printf '%-14s %8s %9s %12s %9s %14s\n' cat "$mb" "$cat_s" 1.00x - -
printf '%-14s %8s %9s %12s %9s %14s\n' pass-through "$mb" "$plain_s" "$(ratio "$plain_s" "$cat_s")" "$plain_rss" -
printf '%-14s %8s %9s %12s %9s %14s\n' decomposition "$mb" "$dec_s" "$(ratio "$dec_s" "$cat_s")" "$dec_rss" "$left"
echo
echo "jobfilter peak resident memory with an empty decomposition job: $baseline KiB"
echo "goal: decomposition at most 3.00x cat (the job is written twice); peak memory bounded, near the empty job's"
