#!/usr/bin/env bash
# Times the footfall export (batch mode, as a scheduler starts it) over 30 days and over a year
# for all branches, on demo suites with journals of about 1 and 5 million lines, beside the
# sqlite3 shell running the equivalent grouped query into a CSV file (baseline.sql.in), and
# reports wall times, their ratio and the peak memory of both. The export's lines with sales must
# be as many as the shell's rows.
#
#   bench/freqmess/run.sh                 # builds the release binaries first (scripts/build.sh)
#   bench/freqmess/run.sh build-rel       # or takes the binaries of a build folder
#   FREQMESS_BENCH_SUITES="200000:365" bench/freqmess/run.sh build-rel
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
suites="${FREQMESS_BENCH_SUITES:-200000:365 200000:1826}"
runs="${FREQMESS_BENCH_RUNS:-3}"
today=2026-03-01

work=$(mktemp -d /tmp/freqmess-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

. "$here/../lib.sh"  # wall, rss, best
day() { date -d "$today $1 days" +%Y-%m-%d; }

printf '%-8s %-10s %-7s %-8s %-10s %-10s %-6s %-10s %-10s\n' articles lines period rows \
  export_s sqlite3_s ratio export_kb sqlite3_kb
for s in $suites; do
  articles=${s%%:*}; days=${s##*:}
  export VELA_HOME="$work/suite-$s"
  "$suite_cli" demo --scale "$articles" --seed 1 --today "$today" --sales-days "$days" \
    > /dev/null 2>&1
  db="$VELA_HOME/suite.db"
  lines=$(sqlite3 "$db" "SELECT COUNT(*) FROM sales_journal")
  for period in 30 365; do
    from=$(day "-$period"); to=$(day -1)
    set -- EXPORTDATEINAME="$work/freqmess.csv" EXPMEDIUM=DISC UHRVON=09:00 UHRBIS=20:00 \
      ZEITRART=VB DATUMVON="$(date -d "$from" +%d.%m.%Y)" ZDATUMBIS="$(date -d "$to" +%d.%m.%Y)"
    i=0
    for b in $(sqlite3 "$db" "SELECT branch_no FROM branches ORDER BY branch_no"); do
      set -- "$@" "FILIALE$i=$b"; i=$((i + 1))
    done
    "$suite_cli" config set FREQMESS BENCH --replace "$@" > /dev/null
    sed -e "s/@FROM@/$from/" -e "s/@TO@/$to/" "$here/baseline.sql.in" > "$work/baseline.sql"
    cat "$db" > /dev/null  # both start with the database in the page cache

    : > "$work/e.wall"; : > "$work/e.rss"; : > "$work/b.wall"; : > "$work/b.rss"
    for _ in $(seq "$runs"); do
      status=0
      /usr/bin/time -v -o "$work/e.time" "$runner" -N:FREQMESS -L:BENCH -SI \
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
    with_sales=$(grep -vc ',0,0\.00,0,0.$' "$work/freqmess.csv" || true)
    if [ "$with_sales" -ne "$(wc -l < "$work/baseline.out")" ]; then
      echo "the export has $with_sales lines with sales, the shell $(wc -l < "$work/baseline.out") rows" >&2
      exit 1
    fi
    e=$(best < "$work/e.wall"); b=$(best < "$work/b.wall")
    printf '%-8s %-10s %-7s %-8s %-10s %-10s %-6s %-10s %-10s\n' "$articles" "$lines" "$period" \
      "$(wc -l < "$work/freqmess.csv")" "$e" "$b" \
      "$(awk -v e="$e" -v b="$b" 'BEGIN {printf "%.2f", (b > 0 ? e / b : 0)}')" \
      "$(sort -g "$work/e.rss" | tail -1)" "$(sort -g "$work/b.rss" | tail -1)"
  done
done
