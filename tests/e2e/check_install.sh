#!/bin/sh
# Installs the build into a scratch root (DESTDIR) and checks that jobfilter lands in the filter
# folder of CUPS and the sample PPDs in the model folder, with the modes that cupsd accepts, and
# that cupstestppd passes on the installed PPDs. cupstestppd looks for the program named by
# *cupsFilter2 under the alternate root and checks its ownership and permissions too.
set -eu
build=$1 filterdir=$2 ppddir=$3
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR="$root" cmake --install "$build" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
serverbin=$(cups-config --serverbin)
[ "$filterdir" = "$serverbin/filter" ] || fail "jobfilter installs to $filterdir, CUPS runs filters from $serverbin/filter"
f="$root$filterdir/jobfilter"
[ -f "$f" ] && [ -x "$f" ] || fail "no program $f"
[ "$(stat -c %a "$f")" = 755 ] || fail "$f has mode $(stat -c %a "$f"), cupsd wants 755"
for ppd in zentro-cp5000.ppd zentro-cp7000.ppd; do
  p="$root$ppddir/$ppd"
  [ -f "$p" ] || fail "no PPD $p"
  [ "$(stat -c %a "$p")" = 644 ] || fail "$p has mode $(stat -c %a "$p")"
done
cupstestppd -R "$root" "$root$ppddir/zentro-cp5000.ppd" "$root$ppddir/zentro-cp7000.ppd"
