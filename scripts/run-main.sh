#!/usr/bin/env bash
# Installs, builds, creates a demo suite under a fresh VELA_HOME and runs the main job on it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
dir=$(scripts/build.sh release)
export VELA_HOME="${VELA_HOME:-$(mktemp -d /tmp/vela-home.XXXXXX)}"
echo "VELA_HOME=$VELA_HOME"
"$dir/tools/vela-suite" demo --scale "${VELA_DEMO_SCALE:-2000}" --seed 1
"$dir/tools/vela-suite" summary
