#!/usr/bin/env bash
# The performance record: runs every benchmark under bench/ in one go, sums their figures up in one
# small table (ordinary and decomposition path against cat and against CUPS's pstops, peak memory,
# at two job sizes) and writes it with the machine it ran on and the benchmarks' own output to
# bench/last-run.md; with --record also into the record of docs/performance.md (--readme is its
# former name).
#
#   bash bench/run-all.sh [--record] [--runs N]
#
# Takes a few minutes and about 1.2 GB in /tmp while a benchmark runs. Not part of the test run.
set -euo pipefail
cd "$(dirname "$0")/.."

RECORD=0
RUNS=3
while [ $# -gt 0 ]; do
  case "$1" in
    --record|--readme) RECORD=1; shift ;;
    --runs) RUNS=$2; shift 2 ;;
    *) echo "usage: $0 [--record] [--runs N]" >&2; exit 2 ;;
  esac
done

bash scripts/setup.sh >/dev/null
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target jobfilter >/dev/null

machine() {
  local cpu mem os
  cpu=$(lscpu | sed -n 's/^Model name: *//p' | head -1)
  mem=$(awk '/^MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)
  # shellcheck source=/dev/null
  os=$(. /etc/os-release && echo "$PRETTY_NAME")
  echo "$cpu, $(nproc) cores, $mem RAM; $os, Linux $(uname -r);" \
       "/tmp on $(df -T /tmp | awk 'NR == 2 { print $2 }'); CUPS $(dpkg-query -W -f='${Version}' cups-daemon 2>/dev/null || echo '?');" \
       "load average $(cut -d' ' -f1 /proc/loadavg) at the start"
}

WORK=$(mktemp -d /tmp/zt-record-XXXXXX)
trap 'rm -rf "$WORK"' EXIT

# Every benchmark script, in its own words. The two job sizes are those of the pass-through
# benchmark (10 000 and 100 000 pages); the decomposition benchmark runs once for each.
runs=()
for script in bench/*.sh; do
  case "$script" in
    bench/run-all.sh) ;;
    bench/decomposition.sh) runs+=("$script --pages 10000" "$script --pages 100000") ;;
    *) runs+=("$script") ;;
  esac
done
n=0
for r in "${runs[@]}"; do
  n=$((n + 1))
  echo "== bash $r --runs $RUNS" >&2
  # shellcheck disable=SC2086
  bash $r --runs "$RUNS" | tee "$WORK/out.$n" >&2
  echo "$r" > "$WORK/cmd.$n"
done

OUT=bench/last-run.md
{
  echo "Run of $(date -u +%Y-%m-%d) (\`bash bench/run-all.sh --runs $RUNS\`, best of $RUNS runs) on: $(machine)."
  echo
  python3 bench/summary.py "$WORK" "$n"
  echo
  for i in $(seq "$n"); do
    echo "\`bash $(cat "$WORK/cmd.$i")\`:"
    echo
    sed 's/^/    /' "$WORK/out.$i"
    echo
  done
} > "$OUT"
cat "$OUT"

if [ "$RECORD" = 1 ]; then
  # Replace what stands between the two markers of the record.
  python3 - "$OUT" docs/performance.md <<'EOF'
import sys
record = open(sys.argv[1]).read().rstrip("\n")
path = sys.argv[2]
text = open(path).read()
begin, end = "<!-- bench-record:begin -->", "<!-- bench-record:end -->"
if begin not in text or end not in text:
    sys.exit(path + " has no bench-record markers")
head, rest = text.split(begin, 1)
_, tail = rest.split(end, 1)
open(path, "w").write(head + begin + "\n" + record + "\n" + end + tail)
EOF
  echo "docs/performance.md updated" >&2
fi
