#!/usr/bin/env bash
# Times the mobile-app export (batch mode, as a scheduler starts it; three apps, the comparison
# period on) over 30 days and over a year, on demo suites with journals of about 1 and 5 million
# lines, beside the sqlite3 shell's grouped query per client, branch, day and hour over both
# periods into a file (baseline.sql.in), and reports wall times, their ratio and the peak memory
# of both. The upload goes to a closed port on loopback and fails at once (the run's status is 1
# for that alone); the picture intake finds no connection.
#
#   bench/mobileapp/run.sh                 # builds the release binaries first (scripts/build.sh)
#   bench/mobileapp/run.sh build-rel       # or takes the binaries of a build folder
#   MOBILEAPP_BENCH_SUITES="200000:730" bench/mobileapp/run.sh build-rel
#
# A suite is articles:days of sales up to yesterday; the demo makes about five journal lines per
# article and year. Goal: the export takes at most 1.5 times the shell's wall time, and its memory
# does not grow with the number of journal lines.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/../.."
build="${1:-}"
[ -n "$build" ] || build=$(scripts/build.sh release)
suite_cli="$(cd "$build" && pwd)/tools/vela-suite"
runner="$(cd "$build" && pwd)/shell/datenexport"
suites="${MOBILEAPP_BENCH_SUITES:-200000:730 200000:1826}"
runs="${MOBILEAPP_BENCH_RUNS:-3}"
today=$(date +%Y-%m-%d)  # the export's period ends today

work=$(mktemp -d /tmp/mobileapp-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

wall() { awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0;
  for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s}' "$1"; }
rss() { awk -F': ' '/Maximum resident set size/ {print $2}' "$1"; }
best() { sort -g | head -1; }
day() { date -d "$today $1 days" +%Y-%m-%d; }

printf '%-8s %-10s %-7s %-8s %-8s %-10s %-10s %-6s %-10s %-10s\n' articles lines period records \
  rows export_s sqlite3_s ratio export_kb sqlite3_kb
for s in $suites; do
  articles=${s%%:*}; days=${s##*:}
  export VELA_HOME="$work/suite-$s"
  "$suite_cli" demo --scale "$articles" --seed 1 --today "$today" --sales-days "$days" \
    > /dev/null 2>&1
  BENCH_SECRET=bench "$suite_cli" connection add BENCH --protocol ftp --host 127.0.0.1 --port 9 \
    --user bench --secret-env BENCH_SECRET > /dev/null
  db="$VELA_HOME/suite.db"
  lines=$(sqlite3 "$db" "SELECT COUNT(*) FROM sales_journal")
  for period in 30 365; do
    "$suite_cli" config set MOBILEAPP BENCH --replace EXPORTINTERVALL="$period" \
      EXPORTVERGLEICH=J "LIZNRMAND=1-90001#1;2-90002#2;1-90001#3;2-90002#3" \
      FTPVERBINDUNG=BENCH > /dev/null
    sed -e "s/@FROM@/$(day "-$period")/" -e "s/@TO@/$today/" \
      -e "s/@VFROM@/$(day "-$((period + 364))")/" -e "s/@VTO@/$(day -364)/" \
      "$here/baseline.sql.in" > "$work/baseline.sql"
    cat "$db" > /dev/null  # both start with the database in the page cache

    : > "$work/e.wall"; : > "$work/e.rss"; : > "$work/b.wall"; : > "$work/b.rss"
    for _ in $(seq "$runs"); do
      status=0
      /usr/bin/time -v -o "$work/e.time" "$runner" -N:MOBILEAPP -L:BENCH -SI \
        > "$work/e.log" 2>&1 || status=$?
      if [ "$status" -gt 1 ]; then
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
    records=0
    for k in 1 2 3; do
      f="$VELA_HOME/MDEData/LizNr_${k}_IOSDATA.EXP"
      [ -f "$f" ] || { echo "no file of app $k" >&2; exit 1; }
      records=$((records + $(grep -c '^#IUMS#' "$f" || true)))
    done
    e=$(best < "$work/e.wall"); b=$(best < "$work/b.wall")
    printf '%-8s %-10s %-7s %-8s %-8s %-10s %-10s %-6s %-10s %-10s\n' "$articles" "$lines" \
      "$period" "$records" "$(wc -l < "$work/baseline.out")" "$e" "$b" \
      "$(awk -v e="$e" -v b="$b" 'BEGIN {printf "%.2f", (b > 0 ? e / b : 0)}')" \
      "$(sort -g "$work/e.rss" | tail -1)" "$(sort -g "$work/b.rss" | tail -1)"
  done
done
