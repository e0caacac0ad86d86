#!/usr/bin/env bash
# Times the tagged terminal export (batch mode, as a scheduler starts it) on demo suites of 20,000
# and 200,000 articles, without and with the pictures section (the demo gives the first 1,000
# articles a picture), beside the sqlite3 shell reading the same article, size, bar-code and price
# rows into a file. Reports wall times, the ratio to the baseline, the peak memory, and what the
# pictures section costs per picture.
#
#   bench/moto/run.sh                 # builds the release binaries first (scripts/build.sh)
#   bench/moto/run.sh build-rel       # or takes the binaries of a build folder
#   MOTO_BENCH_SCALES="2000" bench/moto/run.sh build-rel
#
# Goals: without pictures the export takes at most twice the baseline's wall time; its memory
# grows with the article count by no more than a small record per exported article.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/../.."
build="${1:-}"
[ -n "$build" ] || build=$(scripts/build.sh release)
suite_cli="$(cd "$build" && pwd)/tools/vela-suite"
runner="$(cd "$build" && pwd)/shell/datenexport"
scales="${MOTO_BENCH_SCALES:-20000 200000}"
runs="${MOTO_BENCH_RUNS:-3}"

work=$(mktemp -d /tmp/moto-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

# Seconds and peak kilobytes from the report of /usr/bin/time -v.
wall() { awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0;
  for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s}' "$1"; }
rss() { awk -F': ' '/Maximum resident set size/ {print $2}' "$1"; }
best() { sort -g | head -1; }

# One timed batch run of a configuration; appends wall time and peak memory.
export_run() {
  local config="$1" status=0
  /usr/bin/time -v -o "$work/export.time" "$runner" -N:MDEMOTOROLA -L:"$config" -SI \
    > "$work/export.log" 2>&1 || status=$?
  if [ "$status" -gt 1 ]; then
    echo "datenexport ended with status $status:" >&2
    cat "$work/export.log" >&2
    exit 1
  fi
  wall "$work/export.time" >> "$work/$config.wall"
  rss "$work/export.time" >> "$work/$config.rss"
}

printf '%-9s %-9s %-10s %-10s %-10s %-6s %-10s %-10s %-10s %-12s\n' articles exported \
  export_s bilder_s sqlite3_s ratio export_kb bilder_kb sqlite3_kb ms_per_pic
for n in $scales; do
  export VELA_HOME="$work/suite-$n"
  "$suite_cli" demo --scale "$n" --seed 1 > /dev/null 2>&1
  "$suite_cli" param set MDESENDL bool true > /dev/null  # with the open shipments
  "$suite_cli" config set MDEMOTOROLA BENCH EANEXPORT=1 FRETEXPORT=1 NULLBESTAND=1 > /dev/null
  "$suite_cli" config set MDEMOTOROLA BENCHBILD EANEXPORT=1 FRETEXPORT=1 NULLBESTAND=1 \
    BILDEXPORT=1 > /dev/null
  cat "$VELA_HOME/suite.db" > /dev/null  # all start with the database in the page cache

  for f in BENCH BENCHBILD base; do : > "$work/$f.wall"; : > "$work/$f.rss"; done
  for _ in $(seq "$runs"); do
    export_run BENCH
    export_run BENCHBILD
    (cd "$work" && /usr/bin/time -v -o base.time sqlite3 "$VELA_HOME/suite.db" \
      < "$here/baseline.sql")
    wall "$work/base.time" >> "$work/base.wall"
    rss "$work/base.time" >> "$work/base.rss"
  done

  mde="$VELA_HOME/MDEData/motomde.mde"
  exported=$(grep -c '^#ARTI#' "$mde")
  pictures=$(grep -c '^#PICS#' "$mde")
  e=$(best < "$work/BENCH.wall"); p=$(best < "$work/BENCHBILD.wall"); b=$(best < "$work/base.wall")
  printf '%-9s %-9s %-10s %-10s %-10s %-6s %-10s %-10s %-10s %-12s\n' "$n" "$exported" "$e" "$p" \
    "$b" "$(awk -v e="$e" -v b="$b" 'BEGIN {printf "%.2f", (b > 0 ? e / b : 0)}')" \
    "$(sort -g "$work/BENCH.rss" | tail -1)" "$(sort -g "$work/BENCHBILD.rss" | tail -1)" \
    "$(sort -g "$work/base.rss" | tail -1)" \
    "$(awk -v e="$e" -v p="$p" -v k="$pictures" \
      'BEGIN {printf "%.2f (%d)", (k > 0 ? (p - e) * 1000 / k : 0), k}')"
  for tag in ARTI PREI ETIK GROE SEND PICS; do
    printf '    #%s# %9d lines\n' "$tag" "$(grep -c "^#$tag#" "$mde" || true)"
  done
  ls -l "$mde" | awk '{printf "    %-14s %12d bytes\n", "motomde.mde", $5}'
done
