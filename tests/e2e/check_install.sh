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
if [ ! -f "$f" ] || [ ! -x "$f" ]; then fail "no program $f"; fi
[ "$(stat -c %a "$f")" = 755 ] || fail "$f has mode $(stat -c %a "$f"), cupsd wants 755"
for ppd in zentro-cp5000.ppd zentro-cp7000.ppd; do
  p="$root$ppddir/$ppd"
  [ -f "$p" ] || fail "no PPD $p"
  [ "$(stat -c %a "$p")" = 644 ] || fail "$p has mode $(stat -c %a "$p")"
done
cupstestppd -R "$root" "$root$ppddir/zentro-cp5000.ppd" "$root$ppddir/zentro-cp7000.ppd"

# One prefix for the rest: printdialog, its private library and plug-ins, the manual pages, and
# the all-users preferences folder (set-group-ID, writable by the administrators' group).
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
shared=$(sed -n 's/^ZT_SHARED_PREFERENCES_DIR:PATH=//p' "$build/CMakeCache.txt")
for f in bin/printdialog share/man/man1/printdialog.1 share/man/man8/jobfilter.8 sbin/zentro-cups-check \
         share/man/man8/zentro-cups-check.8 share/zentro/cupsd-zentro.conf; do
  [ -f "$root$prefix/$f" ] || fail "no $prefix/$f"
done
[ -n "$(find "$root$prefix" -name libzplatform.so -path '*/zentro/*')" ] || fail "no private libzplatform.so under $prefix"
case $shared in "$prefix"/*|/var/*) ;; *) fail "the shared preferences folder $shared is outside the prefix $prefix" ;; esac
[ -d "$root$shared" ] || fail "no shared preferences folder $shared"
[ "$(stat -c %a "$root$shared")" = 2775 ] || fail "$shared has mode $(stat -c %a "$root$shared"), not 2775"
outside=$(cd "$root" || exit 1; find . -type f | sed 's|^\.||' | grep -v -e "^$prefix/" -e "^$filterdir/" -e "^$ppddir/" || true)
[ -z "$outside" ] || fail "installed outside the prefix and CUPS's folders: $outside"

# The uninstall target removes every installed file, and our folders once empty.
DESTDIR="$root" cmake --build "$build" --target uninstall >/dev/null
left=$(cd "$root" && find . -type f)
[ -z "$left" ] || fail "left after uninstall: $left"
[ ! -e "$root$shared" ] || fail "uninstall left $shared"
left=$(cd "$root" && find . -path '*zentro*' | sed 's|^\.||')
[ -z "$left" ] || fail "folders of ours left after uninstall: $left"

# Installed under another prefix, printdialog finds its own plug-ins and library there (from where
# it is, not from the configured prefix).
other=/opt/zt-elsewhere
DESTDIR="$root" cmake --install "$build" --prefix "$other" >/dev/null
[ -x "$root$other/bin/printdialog" ] || fail "no $other/bin/printdialog"
outside=$(cd "$root" || exit 1; find . -type f | sed 's|^\.||' | grep -v -e "^$other/" -e "^$filterdir/" -e "^$ppddir/" || true)
[ -z "$outside" ] || fail "installed outside the prefix $other and CUPS's folders: $outside"
src=$(sed -n 's/^ZentroPrint_SOURCE_DIR:STATIC=//p' "$build/CMakeCache.txt")
panels=$(HOME="$root" ZT_PREFERENCES_SYSTEM_DIR="$root/none" "$root$other/bin/printdialog" \
  --ppd "$src/ppd/zentro-cp5000.ppd" --list) || fail "printdialog under $other did not run"
for kind in com.zentro.print.pde.ZentroFCHueGuard com.zentro.print.pde.ZentroFCJobType; do
  echo "$panels" | grep -q "($kind)" || fail "printdialog under $other did not load $kind"
done
ldd "$root$other/bin/printdialog" | grep -q "$root$other/.*libzplatform.so" || fail "printdialog under $other does not use its own library"
