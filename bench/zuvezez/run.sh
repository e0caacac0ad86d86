#!/usr/bin/env bash
# Times the staff-planning export's sales file (batch mode, as a scheduler starts it) over a year,
# on demo suites with journals of about 1 and 5 million lines, beside the sqlite3 shell's grouped
# query of the same period (baseline.sql.in), and reports wall times, their ratio and the peak
# memory of both. Criteria 2, 6 and 9 (branch name, group text, hierarchy level 2) and net
# revenue; once without and once with both return options.
#
#   bench/zuvezez/run.sh                 # builds the release binaries first (scripts/build.sh)
#   bench/zuvezez/run.sh build-rel       # or takes the binaries of a build folder
#   ZUVEZEZ_BENCH_SUITES="200000:365" bench/zuvezez/run.sh build-rel
#
# A suite is articles:days of sales; the demo makes about five journal lines per article and
# year. Goal: the export takes at most 1.5 times the shell's wall time, and its memory does not
# grow with the number of journal lines.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/../.."
build="${1:-}"
[ -n "$build" ] || build=$(scripts/build.sh release)
suite_cli="$(cd "$build" && pwd)/tools/vela-suite"
runner="$(cd "$build" && pwd)/shell/datenexport"
suites="${ZUVEZEZ_BENCH_SUITES:-200000:365 1000000:365}"
runs="${ZUVEZEZ_BENCH_RUNS:-3}"
today=2026-03-01

work=$(mktemp -d /tmp/zuvezez-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

. "$here/../lib.sh"  # wall, rss, best
day() { date -d "$today $1 days" +%Y-%m-%d; }

printf '%-8s %-10s %-8s %-9s %-10s %-10s %-6s %-10s %-10s\n' articles lines returns rows \
  export_s sqlite3_s ratio export_kb sqlite3_kb
for s in $suites; do
  articles=${s%%:*}; days=${s##*:}
  export VELA_HOME="$work/suite-$s"
  "$suite_cli" demo --scale "$articles" --seed 1 --today "$today" --sales-days "$days" \
    > /dev/null 2>&1
  db="$VELA_HOME/suite.db"
  lines=$(sqlite3 "$db" "SELECT COUNT(*) FROM sales_journal")
  from=$(day -365); to=$(day -1)
  sed -e "s/@FROM@/$from/" -e "s/@TO@/$to/" "$here/baseline.sql.in" > "$work/baseline.sql"
  for returns in N J; do
    "$suite_cli" config set ZUVEZEZ BENCH --replace EXPORTARBEITSZEITEN=N EXPORTUMSAETZE=J \
      UMSATZFILENAME="$work/umsatz.csv" UMSATZKIND=VB \
      UMSATZFROM="$(date -d "$from" +%d.%m.%Y)" UMSATZTO="$(date -d "$to" +%d.%m.%Y)" \
      UMSATZKRIT1=2 UMSATZKRIT2=6 UMSATZKRIT3=9 NETTOERLOES=J \
      RGORIGFIL=$returns RGORIGVKN=$returns > /dev/null
    cat "$db" > /dev/null  # both start with the database in the page cache

    : > "$work/e.wall"; : > "$work/e.rss"; : > "$work/b.wall"; : > "$work/b.rss"
    for _ in $(seq "$runs"); do
      status=0
      /usr/bin/time -v -o "$work/e.time" "$runner" -N:ZUVEZEZ -L:BENCH -SI \
        > "$work/e.log" 2>&1 || status=$?
      if [ "$status" -ne 0 ]; then
        echo "datenexport ended with status $status:" >&2
        cat "$work/e.log" >&2
        exit 1
      fi
      wall "$work/e.time" >> "$work/e.wall"
      rss "$work/e.time" >> "$work/e.rss"
      (cd "$work" && /usr/bin/time -v -o b.time sqlite3 "$db" < baseline.sql)
      wall "$work/b.time" >> "$work/b.wall"
      rss "$work/b.time" >> "$work/b.rss"
    done
    # Every booked "A9" line of the period is a line of the file (all tills are selected).
    expected=$(sqlite3 "$db" "SELECT COUNT(*) FROM sales_journal WHERE date BETWEEN '$from' AND '$to'
      AND record_kind = 'A9' AND booking_flag <> 'N'")
    if [ "$returns" = N ] && [ "$(wc -l < "$work/umsatz.csv")" -ne "$expected" ]; then
      echo "the file has $(wc -l < "$work/umsatz.csv") lines, the journal $expected" >&2
      exit 1
    fi
    e=$(best < "$work/e.wall"); b=$(best < "$work/b.wall")
    printf '%-8s %-10s %-8s %-9s %-10s %-10s %-6s %-10s %-10s\n' "$articles" "$lines" "$returns" \
      "$(wc -l < "$work/umsatz.csv")" "$e" "$b" \
      "$(awk -v e="$e" -v b="$b" 'BEGIN {printf "%.2f", (b > 0 ? e / b : 0)}')" \
      "$(sort -g "$work/e.rss" | tail -1)" "$(sort -g "$work/b.rss" | tail -1)"
  done
done
