#!/usr/bin/env bash
# Configures and builds. Usage: scripts/build.sh [release|asan] ; prints the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
kind="${1:-release}"
case "$kind" in
  release) dir=build; flags=(-DVELA_SANITIZE=OFF -DVELA_BUILD_TESTS=OFF) ;;
  asan) dir=build-asan; flags=(-DVELA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug) ;;
  *) echo "unknown build kind: $kind" >&2; exit 2 ;;
esac
# A compiler cache, where the machine has one, makes rebuilds of unchanged sources cheap.
if command -v ccache >/dev/null 2>&1; then
  flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$dir" -G Ninja "${flags[@]}" ${VELA_CMAKE_ARGS:-} >&2
cmake --build "$dir" -j "$(nproc)" >&2
echo "$dir"
