#!/usr/bin/env bash
# Builds the Debian package of the product: an install-only build (no tests) under the prefix
# /usr, installed into a staging root and packed with dpkg-deb, then checked with lintian.
#
#   scripts/package.sh [OUTPUT_DIR]        default build-deb/; the package is
#                                          OUTPUT_DIR/zentro_<version>_<architecture>.deb
#
# The package holds jobfilter (CUPS's filter folder), the sample PPDs, printdialog with its
# plug-ins and private library, the Printer Application zentro-printer-app with its systemd unit,
# the manual pages and the all-users preferences folder, which its postinst gives to CUPS's
# administrators' group; the postinst also starts the service (loopback only). Its dependencies are the Debian packages
# of the libraries the programs link (dpkg-shlibdeps) and CUPS itself.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
OUT=$(mkdir -p "${1:-$ROOT/build-deb}" && cd "${1:-$ROOT/build-deb}" && pwd)
JOBS=${JOBS:-$(nproc)}
PACKAGE=zentro

if ! { cmake -S . -B "$OUT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr -DZT_BUILD_TESTS=OFF &&
       cmake --build "$OUT/build" -j "$JOBS"; } >"$OUT/build.log" 2>&1; then
  tail -n 40 "$OUT/build.log" >&2
  echo "package.sh: the build failed (all of it in $OUT/build.log)" >&2
  exit 1
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$OUT/build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
shared=$(sed -n 's/^ZT_SHARED_PREFERENCES_DIR:PATH=//p' "$OUT/build/CMakeCache.txt")

stage=$OUT/root
rm -rf "$stage"
DESTDIR=$stage cmake --install "$OUT/build" --strip >/dev/null
# Debian's layout: compressed manual pages, the copyright and changelog in the doc folder.
find "$stage/usr/share/man" -type f -exec gzip -9n {} +
doc=$stage/usr/share/doc/$PACKAGE
mkdir -p "$doc"
cat > "$doc/copyright" <<EOF
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ZentroPrint
Source: the ZentroPrint source tree

Files: *
Copyright: 2026 Zentro
License: proprietary
 All rights reserved.
EOF
{
  echo "$PACKAGE ($version) unstable; urgency=medium"
  echo
  echo "  * Package of ZentroPrint $version."
  echo
  echo " -- Zentro Print Team <print@zentro.invalid>  $(date -R -d @"${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}")"
} | gzip -9n > "$doc/changelog.gz"
find "$stage" -type d -exec chmod g-w {} + ; chmod 2775 "$stage$shared"

# The dependencies: the packages of the linked libraries, and CUPS with its filters.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/debian"
printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$PACKAGE" "$PACKAGE" > "$work/debian/control"
mapfile -t objects < <(find "$stage" -type f \( -name '*.so' -o -perm -u+x \) -exec sh -c '[ "$(head -c 4 "$1" | tail -c 3)" = ELF ]' _ {} \; -print)
libdir=$(dirname "$(find "$stage" -name 'libzplatform.so' | head -n 1)")
shlibs=$(cd "$work" && dpkg-shlibdeps -O -l"$libdir" --ignore-missing-info "${objects[@]}" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
# poppler-utils: pdftops, which CUPS's pdftops filter runs for the Printer Application's PDF jobs.
depends="$shlibs, cups-daemon, cups-filters, poppler-utils"

mkdir -p "$stage/DEBIAN"
size=$(du -sk --exclude=DEBIAN "$stage" | cut -f1)
cat > "$stage/DEBIAN/control" <<EOF
Package: $PACKAGE
Version: $version
Architecture: $arch
Maintainer: Zentro Print Team <print@zentro.invalid>
Installed-Size: $size
Depends: $depends
Section: text
Priority: optional
Description: job accounting, held printing and watermarks for PJL printers
 The CUPS filter jobfilter writes the PJL job accounting and held-job
 commands and text watermarks for colour PostScript printers that take PJL.
 The print dialog for a terminal, printdialog, with the job accounting and
 job type panels, gives a user's settings to a job. The Printer Application
 zentro-printer-app is an IPP Everywhere printer for any IPP client.
EOF
# The all-users preferences folder belongs to CUPS's administrators' group (see
# scripts/shared-preferences.sh); DPKG_ROOT is the root that dpkg installs into.
{
  echo '#!/bin/sh'
  echo 'set -e'
  # shellcheck disable=SC2016 # the postinst's own "$1", written as it is
  echo 'if [ "$1" = configure ]; then'
  echo "  set -- \"\${DPKG_ROOT:-}$shared\" \"\${DPKG_ROOT:-}/etc/cups\" lpadmin"
  sed -n '/^dir=/,$p' scripts/shared-preferences.sh | sed 's/^/  /; s/  set -eu//'
  # The Printer Application's service, when systemd runs the system being installed.
  # (What dh_installsystemd writes: enabled unless the administrator disabled it, then started.)
  cat <<'EOF'
  if [ -z "${DPKG_ROOT:-}" ]; then
    deb-systemd-helper unmask zentro-printer-app.service >/dev/null || true
    if deb-systemd-helper --quiet was-enabled zentro-printer-app.service; then
      deb-systemd-helper enable zentro-printer-app.service >/dev/null || true
    else
      deb-systemd-helper update-state zentro-printer-app.service >/dev/null || true
    fi
    if [ -d /run/systemd/system ]; then
      systemctl --system daemon-reload >/dev/null || true
      deb-systemd-invoke restart zentro-printer-app.service >/dev/null || true
    fi
  fi
EOF
  echo 'fi'
} > "$stage/DEBIAN/postinst"
cat > "$stage/DEBIAN/prerm" <<'EOF'
#!/bin/sh
set -e
if [ -z "${DPKG_ROOT:-}" ] && [ -d /run/systemd/system ] && [ "$1" = remove ]; then
  deb-systemd-invoke stop zentro-printer-app.service >/dev/null || true
fi
EOF
cat > "$stage/DEBIAN/postrm" <<EOF
#!/bin/sh
set -e
# The shared defaults that the administrators stored go with a purge only.
if [ "\$1" = purge ]; then
  rm -rf "\${DPKG_ROOT:-}$shared"
  rmdir --ignore-fail-on-non-empty "\${DPKG_ROOT:-}$(dirname "$shared")" 2>/dev/null || true
  # The Printer Application's printers and defaults, and its spool.
  rm -rf "\${DPKG_ROOT:-}/var/lib/zentro-printer-app" "\${DPKG_ROOT:-}/var/spool/zentro-printer-app"
fi
if [ -z "\${DPKG_ROOT:-}" ]; then
  if [ -d /run/systemd/system ]; then
    systemctl --system daemon-reload >/dev/null || true
  fi
  if [ "\$1" = remove ] && command -v deb-systemd-helper >/dev/null; then
    deb-systemd-helper mask zentro-printer-app.service >/dev/null || true
  fi
  if [ "\$1" = purge ] && command -v deb-systemd-helper >/dev/null; then
    deb-systemd-helper purge zentro-printer-app.service >/dev/null || true
    deb-systemd-helper unmask zentro-printer-app.service >/dev/null || true
  fi
fi
EOF
chmod 755 "$stage/DEBIAN/postinst" "$stage/DEBIAN/prerm" "$stage/DEBIAN/postrm"
(cd "$stage" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | sort -z | xargs -0 md5sum) > "$stage/DEBIAN/md5sums"

deb=$OUT/${PACKAGE}_${version}_${arch}.deb
dpkg-deb --build --root-owner-group "$stage" "$deb" >/dev/null
echo "package: $deb"
if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$deb" 2>/dev/null | tee "$OUT/lintian.txt" || true
  if grep -q '^E:' "$OUT/lintian.txt"; then
    echo "package.sh: lintian found errors" >&2
    exit 1
  fi
  echo "lintian: no error"
fi
