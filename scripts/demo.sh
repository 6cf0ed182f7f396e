#!/usr/bin/env bash
# Sets up, builds jobfilter and runs it on the built-in samples: the CP5000 PPD, the job options the
# print-dialog panels would leave and a two-page PostScript job. Shows the PJL header, the page
# lines sent to CUPS and the tail of the stream (control bytes made visible).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target jobfilter >/dev/null

options=$(grep -v '^#' samples/sample-options.txt | grep -v '^$' | paste -sd' ' -)
out=$(mktemp /tmp/zt-demo-XXXXXX)
err=$(mktemp /tmp/zt-demo-XXXXXX)
trap 'rm -f "$out" "$err"' EXIT

echo "== jobfilter 1001 alice 'Q1 report' 1 <options> samples/sample-job.ps"
echo "   PPD=ppd/zentro-cp5000.ppd"
status=0
PPD=ppd/zentro-cp5000.ppd build/filter/jobfilter 1001 alice "Q1 report" 1 "$options" \
  samples/sample-job.ps > "$out" 2> "$err" || status=$?
echo "   exit status $status, $(stat -c %s "$out") bytes written"

# The PostScript starts at the first line beginning with "%!"; everything before it is PJL.
ps_start=$(grep -a -b -m1 '^%!' "$out" | cut -d: -f1 || true)
echo
echo "== PJL header (ESC shown as ^[)"
if [ -z "$ps_start" ] || [ "$ps_start" -eq 0 ]; then
  echo "   (none in this stream: no accounting or hold section was written and the PPD does not ask"
  echo "    for feature decomposition, so the stream is the PostScript and the end of job)"
else
  head -c "$ps_start" "$out" | cat -v
fi

echo
echo "== Status lines for CUPS (standard error)"
cat "$err"

echo
echo "== Watermark: definitions after %%BeginProlog, a call after each %%EndPageSetup, and the"
echo "   block drawn before page 1's ep"
{ grep -a -A3 -m1 '^%%BeginProlog$' "$out" || true; } | tail -n +2
echo "   ztxbp calls: $(grep -a -c '^ztxbp$' "$out" || true)"
awk '/^pgsave restore/ {on = 1} on {print} /^grestore$/ && on {exit}' "$out"

echo
echo "== Tail of the output (the job's last lines, the byte 4 as ^D, the PJL end of job)"
tail -c 48 "$out" | cat -v
echo
echo "== The same bytes in octal"
tail -c 24 "$out" | od -An -c

# The PostScript part lies between the header and the byte 4 that precedes the end of job.
if command -v gs >/dev/null; then
  perl -0777 -ne 'print $1 if /^.*?(%!.*)\x04\e%-12345X\@PJL EOJ\n\z/s' "$out" > "$out.ps"
  pages=$(gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=bbox "$out.ps" 2>&1 | grep -c '^%%BoundingBox' || true)
  gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=png16m -r50 -dFirstPage=1 -dLastPage=1 \
    -sOutputFile=build/demo-page1.png "$out.ps" >/dev/null 2>&1 || true
  rm -f "$out.ps"
  echo
  echo "== Ghostscript renders the PostScript part: $pages pages"
  [ -s build/demo-page1.png ] && echo "   page 1 with its watermark: build/demo-page1.png"
fi
