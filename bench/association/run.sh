#!/usr/bin/env bash
# Times the association import (batch mode, as a scheduler starts it) on stored answers of 20,000
# categories and of 5,000 and 50,000 brands, beside a baseline that does the least the same work
# needs: `xmllint --stream --noout` reading the answer (libxml2's streaming reader, no tree) plus
# the sqlite3 shell loading the same rows from CSV into a table in one transaction. Reports wall
# times, their ratio and the peak memory of both.
#
#   bench/association/run.sh                 # builds the release binaries first (scripts/build.sh)
#   bench/association/run.sh build           # or takes the binaries of a build folder
#   RIM_BENCH_RUNS=1 bench/association/run.sh build
#
# Goals: the import takes at most 2 times the baseline's wall time; its time grows linearly with
# the rows (50,000 brands about ten times 5,000); its memory grows only with the rows it keeps
# (no document tree of libxml2; brands are booked as they are read, so none is kept).
#
# Besides the wall times (best of the runs) it reports the CPU time (user + system, best of the
# runs), which a busy machine disturbs less, and the growth of the import's peak memory per brand
# between 5,000 and 50,000 brands.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/../.."
build="${1:-}"
[ -n "$build" ] || build=$(scripts/build.sh release)
suite_cli="$(cd "$build" && pwd)/tools/vela-suite"
runner="$(cd "$build" && pwd)/shell/datenexport"
runs="${RIM_BENCH_RUNS:-3}"

work=$(mktemp -d /tmp/rim-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

wall() { awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0;
  for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s}' "$1"; }
rss() { awk -F': ' '/Maximum resident set size/ {print $2}' "$1"; }
cpu() { awk -F': ' '/User time/ {u = $2} /System time/ {s = $2} END {print u + s}' "$1"; }
best() { sort -g | head -1; }

# A suite with the main group the categories are booked under and the association's number.
export VELA_HOME="$work/suite"
"$suite_cli" init > /dev/null
cat > "$work/grund.json" <<'JSON'
{"main_groups": [{"key": "1", "name": "Schuhe"}],
 "code_lists": [{"list": "rim_association", "code": 4711, "name": "ANWRSchuh"}]}
JSON
"$suite_cli" import "$work/grund.json" > /dev/null
cp "$VELA_HOME/suite.db" "$work/pristine.db"

printf '%-11s %-7s %-9s %-10s %-6s %-10s %-10s %-10s %-10s\n' kind rows import_s baseline_s ratio \
  import_kb baseline_kb import_cpu baseline_cpu
for job in "categories 20000 K" "brands 5000 M" "brands 50000 M"; do
  set -- $job
  kind=$1 n=$2 art=$3
  dir="$work/rim-$kind-$n"
  mkdir -p "$dir"
  answer="$work/$kind-$n.rim"
  /usr/bin/python3 "$here/gen.py" "$kind" "$n" "$answer" "$work/$kind-$n.csv"
  if [ "$kind" = categories ]; then
    table="CREATE TABLE t (cat_id INTEGER PRIMARY KEY, kennung TEXT NOT NULL, name TEXT);"
  else
    table="CREATE TABLE t (lin_id INTEGER PRIMARY KEY, name TEXT NOT NULL, description TEXT);"
  fi
  : > "$work/imp.wall"; : > "$work/imp.rss"; : > "$work/base.wall"; : > "$work/base.rss"
  : > "$work/imp.cpu"; : > "$work/base.cpu"
  for _ in $(seq "$runs"); do
    # Every run books into the same fresh suite, as a first import does.
    cp "$work/pristine.db" "$VELA_HOME/suite.db"
    rm -f "$dir"/*
    cp "$answer" "$dir/$(basename "$answer")"
    "$suite_cli" config set --replace RIMIMPORT BENCH "LOKVERZEICHNIS=$dir" RIMDATENLOKAL=J \
      "IMPORTART=$art" VERBAND=ANWRSchuh HAUPTGRUPPE=1 > /dev/null
    cat "$VELA_HOME/suite.db" "$dir"/* > /dev/null
    status=0
    /usr/bin/time -v -o "$work/imp.time" "$runner" -IMPORT -N:RIMIMPORT -L:BENCH \
      > "$work/imp.log" 2>&1 || status=$?
    if [ "$status" -ne 0 ] || [ -e "$dir/$(basename "$answer")" ]; then
      echo "the import ended with status $status and did not book the file:" >&2
      cat "$work/imp.log" >&2
      "$suite_cli" log errors --last 5 >&2 || true
      exit 1
    fi
    wall "$work/imp.time" >> "$work/imp.wall"
    rss "$work/imp.time" >> "$work/imp.rss"
    cpu "$work/imp.time" >> "$work/imp.cpu"

    rm -f "$work/base.db"
    printf '%s\n.import --csv %s t\n' "$table" "$work/$kind-$n.csv" > "$work/base.sql"
    /usr/bin/time -v -o "$work/base.time" sh -c \
      "xmllint --stream --noout '$answer' && sqlite3 '$work/base.db' < '$work/base.sql'"
    wall "$work/base.time" >> "$work/base.wall"
    rss "$work/base.time" >> "$work/base.rss"
    cpu "$work/base.time" >> "$work/base.cpu"
  done
  if [ "$kind" = categories ]; then
    booked=$(sqlite3 "$VELA_HOME/suite.db" "SELECT count(*) FROM goods_groups WHERE system_key = 'RIMKAT'")
  else
    booked=$(sqlite3 "$VELA_HOME/suite.db" "SELECT count(*) FROM brands")
  fi
  [ "$booked" -eq "$n" ] || { echo "booked $booked of $n rows" >&2; exit 1; }
  e=$(best < "$work/imp.wall"); b=$(best < "$work/base.wall")
  peak=$(sort -g "$work/imp.rss" | tail -1)
  [ "$kind" = brands ] && echo "$n $peak" >> "$work/brand.peaks"
  printf '%-11s %-7s %-9s %-10s %-6s %-10s %-10s %-10s %-10s\n' "$kind" "$n" "$e" "$b" \
    "$(awk -v e="$e" -v b="$b" 'BEGIN {printf "%.2f", (b > 0 ? e / b : 0)}')" \
    "$peak" "$(sort -g "$work/base.rss" | tail -1)" "$(best < "$work/imp.cpu")" \
    "$(best < "$work/base.cpu")"
done
# Peak memory the import needs per further brand (KB are 1024 bytes).
awk 'NR == 1 {n0 = $1; k0 = $2} NR == 2 {printf "import peak memory per further brand: %.0f bytes\n",
  ($2 - k0) * 1024 / ($1 - n0)}' "$work/brand.peaks"
