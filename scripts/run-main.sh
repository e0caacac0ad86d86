#!/usr/bin/env bash
# Installs, builds, creates a demo suite under a fresh VELA_HOME and runs the main job on it: the
# Daude terminal export in batch mode, as a scheduler starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
dir=$(scripts/build.sh release)
export VELA_HOME="${VELA_HOME:-$(mktemp -d /tmp/vela-home.XXXXXX)}"
echo "VELA_HOME=$VELA_HOME"
"$dir/tools/vela-suite" demo --scale "${VELA_DEMO_SCALE:-2000}" --seed 1
"$dir/tools/vela-suite" summary

# The configuration the batch run names with -L: (a missing one would be logged as an error).
"$dir/tools/vela-suite" config set MDEDAUDE DEMO EANEXPORT=1 NULLBESTAND=1 "MDEMEM=64,0 MB"
status=0
"$dir/shell/datenexport" -N:MDEDAUDE -L:DEMO || status=$?
echo "datenexport -N:MDEDAUDE -L:DEMO ended with exit status $status"
"$dir/tools/vela-suite" log menu --last 2
if [ "$status" -ne 0 ]; then
  "$dir/tools/vela-suite" log errors --last 20
  "$dir/tools/vela-suite" log messages --last 20
fi
echo "The terminal files are in $VELA_HOME/MDEData:"
ls -l "$VELA_HOME/MDEData"
[ "$status" -eq 0 ]
