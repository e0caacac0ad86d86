#!/usr/bin/env bash
# Times the Daude export (batch mode, as a scheduler starts it) on demo suites of 20,000 and
# 200,000 articles beside the sqlite3 shell reading the same article, size and EAN rows into a
# file, and reports wall times, their ratio and the peak memory of both.
#
#   bench/daude/run.sh                 # builds the release binaries first (scripts/build.sh)
#   bench/daude/run.sh build-rel       # or takes the binaries of a build folder
#   DAUDE_BENCH_SCALES="2000" bench/daude/run.sh build-rel
#
# Goals: the export takes at most twice the baseline's wall time, and its memory grows with the
# article count by no more than a small record per exported article.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/../.."
build="${1:-}"
[ -n "$build" ] || build=$(scripts/build.sh release)
suite_cli="$(cd "$build" && pwd)/tools/vela-suite"
runner="$(cd "$build" && pwd)/shell/datenexport"
scales="${DAUDE_BENCH_SCALES:-20000 200000}"
runs="${DAUDE_BENCH_RUNS:-3}"

work=$(mktemp -d /tmp/daude-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

# Seconds and peak kilobytes from the report of /usr/bin/time -v.
wall() { awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0;
  for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s}' "$1"; }
rss() { awk -F': ' '/Maximum resident set size/ {print $2}' "$1"; }
# The best of several runs, so that a busy moment of the machine does not decide.
best() { sort -g | head -1; }

printf '%-9s %-9s %-10s %-10s %-6s %-11s %-11s\n' articles exported export_s sqlite3_s ratio \
  export_kb sqlite3_kb
for n in $scales; do
  export VELA_HOME="$work/suite-$n"
  "$suite_cli" demo --scale "$n" --seed 1 > /dev/null 2>&1
  "$suite_cli" config set MDEDAUDE BENCH EANEXPORT=1 NULLBESTAND=1 MEMINFO=0 > /dev/null
  cat "$VELA_HOME/suite.db" > /dev/null  # both start with the database in the page cache

  : > "$work/export.wall"; : > "$work/export.rss"; : > "$work/base.wall"; : > "$work/base.rss"
  for _ in $(seq "$runs"); do
    status=0
    /usr/bin/time -v -o "$work/export.time" "$runner" -N:MDEDAUDE -L:BENCH -SI \
      > "$work/export.log" 2>&1 || status=$?
    if [ "$status" -gt 1 ]; then
      echo "datenexport ended with status $status:" >&2
      cat "$work/export.log" >&2
      exit 1
    fi
    wall "$work/export.time" >> "$work/export.wall"
    rss "$work/export.time" >> "$work/export.rss"
    (cd "$work" && /usr/bin/time -v -o base.time sqlite3 "$VELA_HOME/suite.db" \
      < "$here/baseline.sql")
    wall "$work/base.time" >> "$work/base.wall"
    rss "$work/base.time" >> "$work/base.rss"
  done

  mde="$VELA_HOME/MDEData"
  exported=$(cut -c1-9 "$mde/artstamm.mde" | uniq | wc -l)
  e=$(best < "$work/export.wall"); b=$(best < "$work/base.wall")
  printf '%-9s %-9s %-10s %-10s %-6s %-11s %-11s\n' "$n" "$exported" "$e" "$b" \
    "$(awk -v e="$e" -v b="$b" 'BEGIN {printf "%.2f", (b > 0 ? e / b : 0)}')" \
    "$(sort -g "$work/export.rss" | tail -1)" "$(sort -g "$work/base.rss" | tail -1)"
  ls -l "$mde" | awk 'NR > 1 {printf "    %-14s %12d bytes\n", $9, $5}'
done
