#!/usr/bin/env bash
# Times the web-shop export's document export alone (batch mode, directory medium, no article
# document) on demo suites with 10,000 and 100,000 document chains: (a) a full export of every
# document of the 90 days, (b) a difference export with nothing changed after a difference export
# that booked everything; wall time, processor time (user + system) and peak memory of each.
# Beside them, on the same suite:
#   - the baseline: webshop_belege_baseline writing the same documents (one joined query, heads,
#     positions, sizes) with libxml2's text writer;
#   - for the difference run, the baseline plus md5sum over its output.
# Each is run BELEGE_BENCH_RUNS times (default 3), ours and the baseline in turn, and the best
# time of each counts (the machine is shared); the peak memory is the largest of the runs.
#
#   bench/webshop-belege/run.sh build-rel     # a release build folder (VELA_BUILD_BENCH=ON)
#   BELEGE_BENCH_SCALES="10000" BELEGE_BENCH_RUNS=5 bench/webshop-belege/run.sh build-rel
#
# Goals: each run within 1.5x of its baseline; the peak memory at 100,000 documents no more than
# at 10,000 plus the list of keys.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/../.."
build="$(cd "${1:?usage: run.sh BUILD_FOLDER}" && pwd)"
suite_cli="$build/tools/vela-suite"
runner="$build/shell/datenexport"
baseline="$build/bench/webshop-belege/webshop_belege_baseline"
scales="${BELEGE_BENCH_SCALES:-10000 100000}"
today=$(date +%F)

runs="${BELEGE_BENCH_RUNS:-3}"
. "$here/../lib.sh"

work=$(mktemp -d /tmp/belege-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

cpu() { awk -F': ' '/User time/ {u = $2} /System time/ {s = $2} END {printf "%.2f\n", u + s}' "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}'; }
maxof() { sort -g | tail -1; }

# One timed run of the export; its report goes to $work/$1.time.
run() {
  local name=$1 status=0
  /usr/bin/time -v -o "$work/$name.time" "$runner" -N:WEBSHOP \
    -L:BENCH -SI > "$work/$name.log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "datenexport ended with status $status:" >&2
    cat "$work/$name.log" >&2
    exit 1
  fi
}
base() {
  /usr/bin/time -v -o "$work/$1.time" "$baseline" "$VELA_HOME/suite.db" "$work/base.xml" "$from"
}
base_md5() {
  /usr/bin/time -v -o "$work/$1.time" bash -c '"$1" "$2" "$3" "$4" && md5sum "$3" > /dev/null' \
    _ "$baseline" "$VELA_HOME/suite.db" "$work/base.xml" "$from"
}
# The best wall and processor times and the largest peak memory of the reports named $1-*.time.
best_wall() { for f in "$work/$1"-*.time; do wall "$f"; done | best; }
best_cpu() { for f in "$work/$1"-*.time; do cpu "$f"; done | best; }
peak() { for f in "$work/$1"-*.time; do rss "$f"; done | maxof; }

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg); $runs runs each"
for n in $scales; do
  export VELA_HOME="$work/suite-$n"
  echo "== $n document chains"
  # Few articles: the documents are what is measured.
  "$suite_cli" demo --scale 2000 --documents "$n" --today "$today" --seed 1 > /dev/null 2>&1
  doc="$VELA_HOME/webbelegexport.xml"
  "$suite_cli" config set WEBSHOP BENCH EXPORTARTIKELDATA=N EXPORTBELEGDATA=J \
    EXPORTBELEGEXPMEDIUM=DISC EXPORTBELEGFILENAME=webbelegexport.xml EXPORTBELEGANZTAGE=90 \
    EXPORTART=V CODIERUNG=UTF-8 EXPORTBELEGKUNDID=J EXPORTBELEGEXTKUNDID=J \
    "EXTKUNDIDEXPORT=Shop;1-1#Marktplatz;2-1" LOGSCHREIBEN=N > /dev/null
  cat "$VELA_HOME/suite.db" > /dev/null
  from=$(date -d "$today - 90 days" +%F)

  for i in $(seq "$runs"); do
    run "a-$n-$i"
    base "base-a-$n-$i"
  done
  docs=$(grep -c '<doc>' "$doc" || true)
  printf '  (a) full export: %s docs, %s s (cpu %s s), %s kB; baseline %s s (cpu %s s), %s kB;' \
    "$docs" "$(best_wall "a-$n")" "$(best_cpu "a-$n")" "$(peak "a-$n")" \
    "$(best_wall "base-a-$n")" "$(best_cpu "base-a-$n")" "$(peak "base-a-$n")"
  printf ' ratio %s (cpu %s)\n' "$(ratio "$(best_wall "a-$n")" "$(best_wall "base-a-$n")")" \
    "$(ratio "$(best_cpu "a-$n")" "$(best_cpu "base-a-$n")")"

  "$suite_cli" config set WEBSHOP BENCH EXPORTART=D > /dev/null
  run "b0-$n"
  for i in $(seq "$runs"); do
    run "b-$n-$i"
    base_md5 "base-b-$n-$i"
  done
  printf '  (b) difference, nothing changed: %s docs, %s s (cpu %s s), %s kB;' \
    "$(grep -c '<doc>' "$doc" || true)" "$(best_wall "b-$n")" "$(best_cpu "b-$n")" \
    "$(peak "b-$n")"
  printf ' baseline+md5sum %s s (cpu %s s); ratio %s (cpu %s)\n' "$(best_wall "base-b-$n")" \
    "$(best_cpu "base-b-$n")" "$(ratio "$(best_wall "b-$n")" "$(best_wall "base-b-$n")")" \
    "$(ratio "$(best_cpu "b-$n")" "$(best_cpu "base-b-$n")")"
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
