#!/bin/sh
# Prepares the all-users preferences folder: set-group-ID, writable by CUPS's administrators'
# group (the first group of SystemGroup in cups-files.conf other than root, as Debian names
# "root lpadmin"; lpadmin when none is named), readable by everyone. Changing the group needs root; without it only the mode is set.
#   shared-preferences.sh FOLDER [CUPS_SERVERROOT [DEFAULT_GROUP]]
set -eu
dir=$1
root=${2:-/etc/cups}
group=$(awk 'tolower($1) == "systemgroup" && NF > 1 { g = 2; while (g < NF && $g == "root") g++; print $g; exit }' \
  "$root/cups-files.conf" 2>/dev/null || true)
group=${group:-${3:-lpadmin}}
mkdir -p "$dir"
if [ "$(id -u)" -eq 0 ] && getent group "$group" >/dev/null; then
  chgrp "$group" "$dir"
fi
chmod 2775 "$dir"
