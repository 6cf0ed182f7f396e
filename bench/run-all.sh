#!/usr/bin/env bash
# The performance record: runs every benchmark under bench/ in one go and writes their tables,
# with the machine they ran on, to bench/last-run.md (and, with --readme, into the README's
# "Performance record" section).
#
#   bash bench/run-all.sh [--readme] [options passed to every benchmark, e.g. --runs 5]
#
# Each benchmark is a bench/*.sh script other than this one; it prints its own table. Takes a few
# minutes and about 1.2 GB in /tmp while a benchmark runs. Not part of the test run.
set -euo pipefail
cd "$(dirname "$0")/.."

README=0
ARGS=()
for a in "$@"; do
  if [ "$a" = --readme ]; then README=1; else ARGS+=("$a"); fi
done

bash scripts/setup.sh >/dev/null
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target jobfilter >/dev/null

machine() {
  local cpu mem os
  cpu=$(lscpu | sed -n 's/^Model name: *//p' | head -1)
  mem=$(awk '/^MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)
  os=$(. /etc/os-release && echo "$PRETTY_NAME")
  echo "$cpu, $(nproc) cores, $mem RAM; $os, Linux $(uname -r);" \
       "/tmp on $(df -T /tmp | awk 'NR == 2 { print $2 }');" \
       "cups $(dpkg-query -W -f='${Version}' cups-daemon 2>/dev/null || echo '?')"
}

OUT=bench/last-run.md
{
  echo "Run of $(date -u +%Y-%m-%d) on: $(machine)."
  echo
  for script in bench/*.sh; do
    [ "$script" = bench/run-all.sh ] && continue
    echo "\`bash $script\`:"
    echo
    bash "$script" "${ARGS[@]}" | sed 's/^/    /'
    echo
  done
} > "$OUT.tmp"
mv "$OUT.tmp" "$OUT"
cat "$OUT"

if [ "$README" = 1 ]; then
  # Replace what stands between the two markers of the README's section.
  python3 - "$OUT" <<'EOF'
import sys
record = open(sys.argv[1]).read().rstrip("\n")
text = open("README.md").read()
begin, end = "<!-- bench-record:begin -->", "<!-- bench-record:end -->"
if begin not in text or end not in text:
    sys.exit("README.md has no bench-record markers")
head, rest = text.split(begin, 1)
_, tail = rest.split(end, 1)
open("README.md", "w").write(head + begin + "\n" + record + "\n" + end + tail)
EOF
  echo "README.md updated"
fi
