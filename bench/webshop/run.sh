#!/usr/bin/env bash
# Times the web-shop export (batch mode, directory medium, booking on) on demo suites of 10,000
# and 100,000 articles: (a) a full export into empty bookings, (b) a difference export right
# after, (c) a difference export after the stock of every tenth article changed; wall time and
# peak memory of each. Then, on the suite of run (a):
#   - the digests: the time the run spent forming the items' texts and their MD5 (the run's own
#     measurement, VELA_WEBSHOP_BENCH_TEXTS) beside md5sum over a file of the same texts;
#   - the writing: the element stream of run (a)'s document replayed into libxml2's xmlTextWriter
#     alone (webshop_writer_baseline) and through the export's path (webshop_writer_bench: article
#     buffer, text and MD5, bookings in memory, platform::XmlWriter); both outputs must be
#     byte-identical to the document. Run (a)'s time minus the replay is what reading the suite
#     and assembling the items took;
#   - the bookkeeping: reading the booked range, a look-up and a booking per article and the
#     deletions through the shop-export interface (webshop_bookkeeping_bench) beside the sqlite3
#     shell applying the same bookings as one transaction of upserts and deletes.
#
#   bench/webshop/run.sh build-rel     # the binaries of a release build folder (VELA_BUILD_BENCH=ON)
#   WEBSHOP_BENCH_SCALES="10000" bench/webshop/run.sh build-rel
#
# The items carry every option the demo fills (stock per store, orders, intakes, labels, prices
# of stores, related articles, remarks, converted sizes, SKU codes).
#
# Goals: digests within 1.2x of md5sum, writing within 1.5x of xmlTextWriter, bookkeeping within 2x of the sqlite3 shell, and the peak
# memory at 100,000 articles no more than at 10,000 plus a small record per booked article.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/../.."
build="$(cd "${1:?usage: run.sh BUILD_FOLDER}" && pwd)"
suite_cli="$build/tools/vela-suite"
runner="$build/shell/datenexport"
bookkeeping="$build/bench/webshop/webshop_bookkeeping_bench"
recorder="$build/bench/webshop/webshop_stream_record"
writer_base="$build/bench/webshop/webshop_writer_baseline"
writer_ours="$build/bench/webshop/webshop_writer_bench"
scales="${WEBSHOP_BENCH_SCALES:-10000 100000}"

work=$(mktemp -d /tmp/webshop-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

wall() { awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0;
  for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s}' "$1"; }
rss() { awk -F': ' '/Maximum resident set size/ {print $2}' "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}'; }

# One batch run of the configuration BENCH; its wall time and peak memory.
run() {
  local name=$1 status=0
  /usr/bin/time -v -o "$work/$name.time" "$runner" -N:WEBSHOP -L:BENCH -SI \
    > "$work/$name.log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "datenexport ended with status $status:" >&2
    cat "$work/$name.log" >&2
    exit 1
  fi
  printf '  %-28s %8s s %9s kB  %s items\n' "$3" "$(wall "$work/$name.time")" \
    "$(rss "$work/$name.time")" "$(grep -c '<item>' "$2" || true)"
}

for n in $scales; do
  export VELA_HOME="$work/suite-$n"
  echo "== $n articles"
  "$suite_cli" demo --scale "$n" --seed 1 > /dev/null 2>&1
  "$suite_cli" config set WEBSHOP BENCH EXPORTUMFANG=A EXPORTART=V EXPORTBEST=J BESTFILS0=1 \
    BESTFILS1=2 BESTFILS2=3 EXPFILENAME=webexport.xml DIFEXPBUCHUN=J LOESCHGRENZE=0 > /dev/null
  # Every item option the demo fills, so that the items are full ones (a few KB each).
  "$suite_cli" config set WEBSHOP BENCH EXPORTFILBEST=J EXPORTDI=J EXPORTWE=J EXPORTWEANZTAGE=60 \
    EXPORTALTARTNR=J EXPORTEIGENEETIK=J EXPORTFREMDETIKETTEN0=3 PREISFIL=1 PREISFILS0=1 \
    PREISFILS1=2 ARTVERWTYP0=VE ARTVERWTYP1=ZU ALTWGS0=SHOP MERKMALBEZ=2 MERKMALFARB=1 \
    "BEMERKEXPORT=A;T#E;H" ALTGG=J EKPREISE=J BMHAENDLERARTNR=J "SKUTYPEN=SKU1;" > /dev/null
  doc="$VELA_HOME/webexport.xml"
  cat "$VELA_HOME/suite.db" > /dev/null

  VELA_WEBSHOP_BENCH_TEXTS="$work/texts-$n" run "a-$n" "$doc" "(a) full, empty bookings"
  digest=$(sed -n 's/^webshop digest: .*, \([0-9.]*\) s$/\1/p' "$work/a-$n.log")
  cp "$VELA_HOME/suite.db" "$work/booked-$n.db"
  cp "$doc" "$work/doc-$n.xml"

  "$suite_cli" config set WEBSHOP BENCH EXPORTART=D > /dev/null
  run "b-$n" "$doc" "(b) difference right after"

  # Every tenth article gets one more piece in store 1.
  sqlite3 "$VELA_HOME/suite.db" "INSERT INTO stock (article_id, branch_no, size_position,
    stock_kind, quantity) SELECT id, 1, 1, 1, 1 FROM articles WHERE id % 10 = 0
    ON CONFLICT DO UPDATE SET quantity = quantity + 1;"
  run "c-$n" "$doc" "(c) difference, 10% changed"

  # The digests beside md5sum over the same texts.
  t0=$EPOCHREALTIME
  md5sum "$work/texts-$n" > /dev/null
  t1=$EPOCHREALTIME
  md5=$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.3f", b - a}')
  printf '  digests: %s s for %s bytes of texts, md5sum %s s, ratio %s\n' "$digest" \
    "$(stat -c %s "$work/texts-$n")" "$md5" "$(ratio "$digest" "$md5")"

  # The writing: the document's element stream replayed by the baseline and by the export's path.
  "$recorder" "$work/doc-$n.xml" "$work/stream-$n"
  /usr/bin/time -v -o "$work/wb-$n.time" "$writer_base" "$work/stream-$n" "$work/base-$n.xml" \
    ISO-8859-1
  /usr/bin/time -v -o "$work/wo-$n.time" "$writer_ours" "$work/stream-$n" "$work/ours-$n.xml" \
    ISO-8859-1 > /dev/null
  cmp "$work/base-$n.xml" "$work/doc-$n.xml"
  cmp "$work/ours-$n.xml" "$work/doc-$n.xml"
  wb=$(wall "$work/wb-$n.time")
  wo=$(wall "$work/wo-$n.time")
  printf '  writing: %s s (%s kB), xmlTextWriter %s s (%s kB), ratio %s; document %s bytes\n' \
    "$wo" "$(rss "$work/wo-$n.time")" "$wb" "$(rss "$work/wb-$n.time")" "$(ratio "$wo" "$wb")" \
    "$(stat -c %s "$work/doc-$n.xml")"
  printf '  run (a): %s s, of which writing %s s, reading the suite and assembling the items %s s\n' \
    "$(wall "$work/a-$n.time")" "$wo" \
    "$(awk -v a="$(wall "$work/a-$n.time")" -v b="$wo" 'BEGIN {printf "%.2f", a - b}')"
  rm -f "$work/stream-$n" "$work"/*-"$n".xml

  # The bookkeeping beside the sqlite3 shell, each on a copy of the suite as run (a) left it.
  mkdir -p "$work/bk-$n"
  cp "$work/booked-$n.db" "$work/bk-$n/suite.db"
  ours=$("$bookkeeping" "$work/bk-$n" BENCH "$work/bookings-$n.sql" | sed 's/.*, \([0-9.]*\) s$/\1/')
  cp "$work/booked-$n.db" "$work/base-$n.db"
  t0=$EPOCHREALTIME
  sqlite3 "$work/base-$n.db" < "$work/bookings-$n.sql"
  t1=$EPOCHREALTIME
  base=$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.3f", b - a}')
  printf '  bookkeeping: %s s, sqlite3 shell %s s, ratio %s\n' "$ours" "$base" \
    "$(ratio "$ours" "$base")"
  rm -f "$work/texts-$n" "$work"/*.db
done
