#!/usr/bin/env bash
# Installs, with apt-get, everything that building, testing, the benchmarks and the demo need.
# Idempotent: when every package is already installed nothing is fetched.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git
  libcups2-dev libicu-dev libplist-dev libplist-utils libpappl-dev
  libgtest-dev libgmock-dev
  cups cups-client cups-bsd cups-filters cups-ipp-utils ghostscript poppler-utils python3 curl
  clang libclang-rt-14-dev
  clang-format-14 clang-tidy-14 shellcheck flake8
  hyperfine time
  lintian man-db dpkg-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
