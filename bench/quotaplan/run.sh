#!/usr/bin/env bash
# Times the limit planning (batch mode, as a scheduler starts it) for the plan season H/W 2026 with
# ten plan groups (0 to 9; the demo's "EIGEN" fills six of them), for all branches and for a
# selection (the odd branch numbers), on demo suites with journals of about 1 and 5 million lines,
# beside the sqlite3 shell running the equivalent grouped reads into files (baseline.sql.in:
# sales, receipts, suppliers), and reports wall times, their ratio and the peak memory of both.
# The workbook's sales of the plan season a year before (row 10, one column per group) must equal
# the shell's sums.
#
#   bench/quotaplan/run.sh                 # builds the release binaries first (scripts/build.sh)
#   bench/quotaplan/run.sh build-rel       # or takes the binaries of a build folder
#   QUOTAPLAN_BENCH_SUITES="100000:730" bench/quotaplan/run.sh build-rel
#
# A suite is articles:days of sales before 1 March 2026; the demo makes about five journal lines
# per article and year and 1.7 stock movements per article, so 600000:730 holds about 5.8 million
# lines and 1 million movements. Goal: the run takes at most 1.5 times the shell's wall time, and
# its memory does not grow with the number of journal lines (it keeps an entry per article of
# "EIGEN").
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/../.."
build="${1:-}"
[ -n "$build" ] || build=$(scripts/build.sh release)
suite_cli="$(cd "$build" && pwd)/tools/vela-suite"
runner="$(cd "$build" && pwd)/shell/datenexport"
suites="${QUOTAPLAN_BENCH_SUITES:-100000:730 600000:730}"
runs="${QUOTAPLAN_BENCH_RUNS:-3}"
today=2026-03-01
# The default periods of H/W 2026 (limit planning 1.9.2025-28.2.2026, supplier analysis
# 1.5.2025-28.2.2026) and those derived from them; the analysis covers the articles of H/W 2025.
periods=(-e s/@FIRST@/2024-09-01/ -e s/@VJ_FROM@/2025-09-01/ -e s/@VJ_TO@/2026-02-28/
  -e s/@VJVOR_FROM@/2025-03-01/ -e s/@VJVOR_TO@/2025-08-31/
  -e s/@VVJ_FROM@/2024-09-01/ -e s/@VVJ_TO@/2025-02-28/
  -e s/@LA_FROM@/2025-05-01/ -e s/@LA_TO@/2026-02-28/ -e "s|@TYPE@|H/W|" -e s/@PREV@/2025/)
groups="0|Gruppe0|0|0|0|0#1|Damen|0|0|0|0#2|Herren|0|0|0|0#3|Kinder|0|0|0|0#4|Sport|0|0|0|0"
groups="$groups#5|Hausschuhe|0|0|0|0#6|Gruppe6|0|0|0|0#7|Gruppe7|0|0|0|0#8|Gruppe8|0|0|0|0"
groups="$groups#9|Zubehoer|0|0|0|0"

work=$(mktemp -d /tmp/quotaplan-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

. "$here/../lib.sh"  # wall, rss, best

# Row 10 of the sheet "Limitplanung", columns C to L, rounded to cents, one per line.
row10() {
  /usr/bin/python3 - "$1" <<'PY'
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1], read_only=True)["Limitplanung"]
for col in "CDEFGHIJKL":
    v = ws[col + "10"].value
    print("%.2f" % (v or 0))
PY
}
# The shell's sales of the limit-planning period per plan group 0 to 9 from sales.out.
baseline_row10() {
  awk -F';' '{s[$1] += $3} END {for (g = 0; g <= 9; g++) printf "%.2f\n", s[g] + 0}' "$1"
}

printf '%-8s %-9s %-9s %-8s %-10s %-10s %-6s %-10s %-10s\n' articles lines movements branches \
  export_s sqlite3_s ratio export_kb sqlite3_kb
for s in $suites; do
  articles=${s%%:*}; days=${s##*:}
  export VELA_HOME="$work/suite-$s"
  "$suite_cli" demo --scale "$articles" --seed 1 --today "$today" --sales-days "$days" \
    > /dev/null 2>&1
  db="$VELA_HOME/suite.db"
  lines=$(sqlite3 "$db" "SELECT COUNT(*) FROM sales_journal")
  movements=$(sqlite3 "$db" "SELECT COUNT(*) FROM stock_movements")
  odd=$(sqlite3 "$db" "SELECT group_concat(branch_no, ',') FROM
    (SELECT branch_no FROM branches WHERE branch_no % 2 = 1 ORDER BY branch_no)")
  mkdir -p "$work/export"
  for choice in all odd; do
    if [ "$choice" = all ]; then
      set -- FILIALWAHL=ALLEFILS FILIALE=0
      filter=(-e "s/@BRANCHES@//" -e "s/@MBRANCHES@//" -e "s/@SBRANCHES@//")
    else
      set -- FILIALWAHL=SELFILS "FILIALE=${odd//,/|}"
      filter=(-e "s/@BRANCHES@/AND j.branch_no IN ($odd)/"
        -e "s/@MBRANCHES@/AND m.branch_no IN ($odd)/" -e "s/@SBRANCHES@/AND s.branch_no IN ($odd)/")
    fi
    "$suite_cli" config set QUOTAPLAN BENCH --replace EXPORTPFAD="$work/export" \
      "SAISON=H/W 2026" "WARENGRUPPEN=$groups" LOGSCHREIBEN=N HOCHRECHNUNG=N "$@" > /dev/null
    sed "${periods[@]}" "${filter[@]}" "$here/baseline.sql.in" > "$work/baseline.sql"
    cat "$db" > /dev/null  # both start with the database in the page cache

    : > "$work/e.wall"; : > "$work/e.rss"; : > "$work/b.wall"; : > "$work/b.rss"
    for _ in $(seq "$runs"); do
      rm -f "$work/export"/*.xlsx
      status=0
      /usr/bin/time -v -o "$work/e.time" "$runner" -N:QUOTAPLAN -L:BENCH -SI \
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
    if ! diff <(row10 "$work/export"/*.xlsx) <(baseline_row10 "$work/sales.out") > "$work/diff"
    then
      echo "the workbook's sales per group differ from the shell's (workbook <, shell >):" >&2
      cat "$work/diff" >&2
      exit 1
    fi
    e=$(best < "$work/e.wall"); b=$(best < "$work/b.wall")
    printf '%-8s %-9s %-9s %-8s %-10s %-10s %-6s %-10s %-10s\n' "$articles" "$lines" \
      "$movements" "$choice" "$e" "$b" \
      "$(awk -v e="$e" -v b="$b" 'BEGIN {printf "%.2f", (b > 0 ? e / b : 0)}')" \
      "$(sort -g "$work/e.rss" | tail -1)" "$(sort -g "$work/b.rss" | tail -1)"
  done
done
