#!/usr/bin/env bash
# Installs every Debian package that building, running and testing need.
# Usage: scripts/install-deps.sh [--test]   (--test adds the test peers and tools)
set -euo pipefail
runtime_and_build=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  libsqlite3-dev sqlite3 libxml2-dev libxml2-utils libzip-dev libcurl4-openssl-dev libssl-dev
  libvips-dev libvips-tools libxlsxwriter-dev libcpp-httplib-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
)
test_peers=(
  vsftpd openssh-server openssh-client openssl python3-aiosmtpd time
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
