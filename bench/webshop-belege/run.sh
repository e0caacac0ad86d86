#!/usr/bin/env bash
# Times the web-shop export's document export alone (batch mode, directory medium, no article
# document) on demo suites with 10,000 and 100,000 document chains: (a) a full export of every
# document of the 90 days, (b) a difference export with nothing changed after a difference export
# that booked everything; wall time and peak memory of each. Beside them, on the same suite:
#   - the baseline: webshop_belege_baseline writing the same documents (one joined query, heads,
#     positions, sizes) with libxml2's text writer;
#   - for the difference run, the baseline plus md5sum over its output.
#
#   bench/webshop-belege/run.sh build-rel     # a release build folder (VELA_BUILD_BENCH=ON)
#   BELEGE_BENCH_SCALES="10000" bench/webshop-belege/run.sh build-rel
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

work=$(mktemp -d /tmp/belege-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

wall() { awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0;
  for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s}' "$1"; }
rss() { awk -F': ' '/Maximum resident set size/ {print $2}' "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}'; }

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

  run "a-$n"
  docs=$(grep -c '<doc>' "$doc" || true)
  t0=$EPOCHREALTIME
  /usr/bin/time -v -o "$work/base-a-$n.time" "$baseline" "$VELA_HOME/suite.db" "$work/base.xml" \
    "$from"
  t1=$EPOCHREALTIME
  printf '  (a) full export: %s docs, %s s, %s kB; baseline %s s, %s kB; ratio %s\n' "$docs" \
    "$(wall "$work/a-$n.time")" "$(rss "$work/a-$n.time")" "$(wall "$work/base-a-$n.time")" \
    "$(rss "$work/base-a-$n.time")" "$(ratio "$(wall "$work/a-$n.time")" "$(wall "$work/base-a-$n.time")")"

  "$suite_cli" config set WEBSHOP BENCH EXPORTART=D > /dev/null
  run "b0-$n"
  run "b-$n"
  t0=$EPOCHREALTIME
  "$baseline" "$VELA_HOME/suite.db" "$work/base.xml" "$from"
  md5sum "$work/base.xml" > /dev/null
  t1=$EPOCHREALTIME
  base=$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.3f", b - a}')
  printf '  (b) difference, nothing changed: %s docs, %s s, %s kB; baseline+md5sum %s s; ratio %s\n' \
    "$(grep -c '<doc>' "$doc" || true)" "$(wall "$work/b-$n.time")" "$(rss "$work/b-$n.time")" \
    "$base" "$(ratio "$(wall "$work/b-$n.time")" "$base")"
done
