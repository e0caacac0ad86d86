#!/usr/bin/env bash
# Times the grouped read of the sales journal (per branch, day and hour with distinct receipts,
# written into a file) on demo suites with till sales of a number of days, beside the sqlite3
# shell running the grouped query into a file, and reports wall times, their ratio and the peak
# memory of both. Both results are compared line by line.
#
#   bench/sales/run.sh                 # builds the release binaries first (scripts/build.sh)
#   bench/sales/run.sh build-rel       # or takes the binaries of a build folder (with the bench)
#   SALES_BENCH_DAYS="30 365" bench/sales/run.sh build-rel
#
# Goal: the grouped read takes at most 1.5 times the shell's wall time; its memory does not grow
# with the number of lines.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/../.."
build="${1:-}"
[ -n "$build" ] || build=$(VELA_CMAKE_ARGS="-DVELA_BUILD_BENCH=ON" scripts/build.sh release)
suite_cli="$(cd "$build" && pwd)/tools/vela-suite"
grouped="$(cd "$build" && pwd)/bench/sales/sales_grouped"
scale="${SALES_BENCH_SCALE:-200000}"
days="${SALES_BENCH_DAYS:-30 180 365}"
runs="${SALES_BENCH_RUNS:-3}"

work=$(mktemp -d /tmp/sales-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

wall() { awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0;
  for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s}' "$1"; }
rss() { awk -F': ' '/Maximum resident set size/ {print $2}' "$1"; }
best() { sort -g | head -1; }

printf '%-6s %-10s %-8s %-10s %-10s %-6s %-11s %-11s\n' days lines rows grouped_s sqlite3_s \
  ratio grouped_kb sqlite3_kb
for d in $days; do
  export VELA_HOME="$work/suite-$d"
  "$suite_cli" demo --scale "$scale" --seed 1 --today 2026-03-01 --sales-days "$d" > /dev/null 2>&1
  lines=$(sqlite3 "$VELA_HOME/suite.db" "SELECT COUNT(*) FROM sales_journal")
  cat "$VELA_HOME/suite.db" > /dev/null  # both start with the database in the page cache

  : > "$work/g.wall"; : > "$work/g.rss"; : > "$work/b.wall"; : > "$work/b.rss"
  for _ in $(seq "$runs"); do
    /usr/bin/time -v -o "$work/g.time" "$grouped" "$work/grouped.out" 2> /dev/null
    wall "$work/g.time" >> "$work/g.wall"
    rss "$work/g.time" >> "$work/g.rss"
    (cd "$work" && /usr/bin/time -v -o b.time sqlite3 "$VELA_HOME/suite.db" < "$here/baseline.sql")
    wall "$work/b.time" >> "$work/b.wall"
    rss "$work/b.time" >> "$work/b.rss"
  done
  if ! cmp -s "$work/grouped.out" "$work/baseline.out"; then
    echo "the grouped read and the shell disagree:" >&2
    diff "$work/grouped.out" "$work/baseline.out" | head >&2
    exit 1
  fi
  g=$(best < "$work/g.wall"); b=$(best < "$work/b.wall")
  printf '%-6s %-10s %-8s %-10s %-10s %-6s %-11s %-11s\n' "$d" "$lines" \
    "$(wc -l < "$work/grouped.out")" "$g" "$b" \
    "$(awk -v g="$g" -v b="$b" 'BEGIN {printf "%.2f", (b > 0 ? g / b : 0)}')" \
    "$(sort -g "$work/g.rss" | tail -1)" "$(sort -g "$work/b.rss" | tail -1)"
done
