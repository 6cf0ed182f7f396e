#!/bin/sh
# cupstestppd on the sample PPDs. Their *cupsFilter2 lines name jobfilter, which cupstestppd
# looks for (and checks the ownership and permissions of) in the server's filter folder, so a
# copy of the built program is placed in such a folder under an alternate root.
set -eu
jobfilter=$1
shift
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
filterdir="$root$(cups-config --serverbin)/filter"
mkdir -p "$filterdir"
cp "$jobfilter" "$filterdir/jobfilter"
chmod 755 "$filterdir/jobfilter"
exec cupstestppd -R "$root" "$@"
