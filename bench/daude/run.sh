#!/usr/bin/env bash
# Times the Daude export (batch mode, as a scheduler starts it) on demo suites of 20,000, 200,000
# and 1,000,000 articles beside the sqlite3 shell reading what the export needs for the
# benchmark's configuration into a file (baseline.sql: articles with sizes and EANs, physical
# stock per article, the retail prices in effect), and reports wall times, their ratio and the
# peak memory of both; then the runner's start-up: a batch call of an unknown generator, which
# opens the suite, logs the error and ends.
#
#   bench/daude/run.sh                 # builds the release binaries first (scripts/build.sh)
#   bench/daude/run.sh build-rel       # or takes the binaries of a build folder
#   DAUDE_BENCH_SCALES="2000" bench/daude/run.sh build-rel
#
# Goals: at 200,000 and 1,000,000 articles the export takes at most 1.2 times the baseline's wall
# time; its peak memory stays under 35 MB at every scale (nothing is kept per article); the
# start-up takes under 5 ms of processor time (the wall time adds the error entry's sync to disk).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/../.."
build="${1:-}"
[ -n "$build" ] || build=$(scripts/build.sh release)
suite_cli="$(cd "$build" && pwd)/tools/vela-suite"
runner="$(cd "$build" && pwd)/shell/datenexport"
scales="${DAUDE_BENCH_SCALES:-20000 200000 1000000}"
runs="${DAUDE_BENCH_RUNS:-3}"

work=$(mktemp -d /tmp/daude-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

. "$here/../lib.sh"  # wall, rss, best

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

# Start-up: the best of 20 calls that end right after the suite was opened (microseconds from
# bash's clock; /usr/bin/time counts in hundredths), then the peak memory of one more.
: > "$work/start.wall"
for _ in $(seq 20); do
  t0=$EPOCHREALTIME
  "$runner" -N:KEINGENERATOR -L:BENCH -SI > /dev/null 2>&1 || true
  t1=$EPOCHREALTIME
  awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.4f\n", b - a}' >> "$work/start.wall"
done
/usr/bin/time -v -o "$work/start.time" "$runner" -N:KEINGENERATOR -L:BENCH -SI \
  > /dev/null 2>&1 || true
printf 'start-up %s s, peak %s kB\n' "$(best < "$work/start.wall")" "$(rss "$work/start.time")"
