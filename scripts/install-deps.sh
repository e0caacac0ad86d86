#!/usr/bin/env bash
# Installs every Debian package that building, running and testing need.
# Usage: scripts/install-deps.sh [--test]   (--test adds the test peers and tools)
set -euo pipefail
runtime_and_build=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  libsqlite3-dev sqlite3 libxml2-dev libxml2-utils libzip-dev libcurl4-openssl-dev libssl-dev
  libvips-dev libvips-tools libxlsxwriter-dev libcpp-httplib-dev nlohmann-json3-dev
  libgmime-3.0-dev libpq-dev
  libgtest-dev libgmock-dev libbenchmark-dev
)
test_peers=(
  vsftpd openssh-server openssh-client openssl python3-aiosmtpd python3-openpyxl time zip curl
  postgresql
)
pkgs=("${runtime_and_build[@]}")
if [[ "${1:-}" == "--test" ]]; then
  pkgs+=("${test_peers[@]}")
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The browser tests of the interactive runner: Debian's Chromium, and Node.js with npm where the
# machine has none yet (playwright-core itself comes from npm when the tests run; it never
# downloads a browser).
if [[ "${1:-}" == "--test" ]]; then
  browser_pkgs=()
  dpkg-query -W -f='${Status}' chromium 2>/dev/null | grep -q "install ok installed" ||
    browser_pkgs+=(chromium)
  command -v node >/dev/null 2>&1 || browser_pkgs+=(nodejs)
  command -v npm >/dev/null 2>&1 || browser_pkgs+=(npm)
  if ((${#browser_pkgs[@]})); then
    SUDO=""
    [[ $(id -u) -ne 0 ]] && SUDO="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -q
    $SUDO apt-get install -y -q --no-install-recommends "${browser_pkgs[@]}"
  fi
fi
