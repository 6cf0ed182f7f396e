# shellcheck shell=bash
# Shared by the benchmarks (sourced): the generated job, the build of the program and the timing.
# The caller sets RUNS (runs per measurement) and WORK (a scratch folder).

# Builds jobfilter in the build folder $1 when it is not there yet; prints its path.
jobfilter_in() {
  local build=$1
  if [ ! -x "$build/filter/jobfilter" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" -j "$(nproc)" --target jobfilter >/dev/null
  fi
  echo "$build/filter/jobfilter"
}

# A DSC job of $1 pages; every page is about 5.3 KB of text drawing, ending in "ep". $2, when
# given, goes into the setup section (feature code, for instance).
generate() {
  perl -e '
    my ($pages, $setup) = @ARGV;
    my $body = "";
    $body .= sprintf("72 %d moveto (Line %02d of the page: the quick brown fox jumps over the lazy dog) show\n",
                     760 - 8 * $_, $_) for 1 .. 56;
    $body .= "0.5 setgray 72 72 468 648 rectstroke 0 setgray\n" x 24;
    print "%!PS-Adobe-3.0\n%%Creator: zentro bench\n%%Pages: $pages\n%%EndComments\n",
          "%%BeginProlog\n/pgsave 0 def\n/bp {/pgsave save def} bind def\n",
          "/ep {pgsave restore showpage} bind def\n%%EndProlog\n",
          "%%BeginSetup\n", $setup, "/Helvetica findfont 7 scalefont setfont\n%%EndSetup\n";
    for my $p (1 .. $pages) {
      print "%%Page: $p $p\nbp\n%%EndPageSetup\n", $body, "ep\n";
    }
    print "%%Trailer\n%%EOF\n";
  ' "$1" "${2:-}"
}

# Runs "$@" with its output piped into the consumer (cat > /dev/null); prints "wall-seconds
# cpu-seconds peak-KiB": the best wall-clock time and the best processor time (user + system) of
# the producer over the runs, and its largest peak resident memory.
measure() {
  local best="" bestcpu="" bestrss="" start end secs cpu rss user sys
  for _ in $(seq "$RUNS"); do
    start=$(date +%s.%N)
    /usr/bin/time -f '%U %S %M' -o "$WORK/usage" "$@" 2>/dev/null | cat > /dev/null
    end=$(date +%s.%N)
    secs=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
    read -r user sys rss < <(tail -1 "$WORK/usage")
    cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')
    if [ -z "$best" ] || awk -v s="$secs" -v b="$best" 'BEGIN { exit !(s < b) }'; then best=$secs; fi
    if [ -z "$bestcpu" ] || awk -v s="$cpu" -v b="$bestcpu" 'BEGIN { exit !(s < b) }'; then bestcpu=$cpu; fi
    if [ -z "$bestrss" ] || [ "$rss" -gt "$bestrss" ]; then bestrss=$rss; fi
  done
  printf '%.3f %.2f %s\n' "$best" "$bestcpu" "$bestrss"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'; }
