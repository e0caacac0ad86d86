#!/usr/bin/env bash
# Times the picture part of the web-shop export (batch mode, directory medium, "EXPORTPIATTR" on)
# on demo suites with about 2,000 and 20,000 pictures (one to four per article, from a few dozen
# files, some of a camera's size):
#   (a) the export without pictures, (b) with pictures into an empty picture folder, (c) again
#       with every copy current; the picture part is (b) - (a) and (c) - (a), per picture;
#   (d) vipsthumbnail scaling the same files (one per picture) to 800x800 in the same run: the
#       baseline of what a picture costs when it is decoded.
# Peak memory of (a) and (b) at both counts.
#
#   bench/webshop-bilder/run.sh build-rel         # a release build folder
#   BILDER_BENCH_COUNTS="300" bench/webshop-bilder/run.sh build-asan
#
# Goals: the picture part at most 1.2x vipsthumbnail per picture; the peak memory of (b) at
# 20,000 pictures within a few MB of that at 2,000 (the pictures of one article at a time).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/../.."
build="$(cd "${1:?usage: run.sh BUILD_FOLDER}" && pwd)"
suite_cli="$build/tools/vela-suite"
runner="$build/shell/datenexport"
counts="${BILDER_BENCH_COUNTS:-2000 20000}"
command -v vipsthumbnail > /dev/null || { echo "vipsthumbnail (libvips-tools) is missing" >&2; exit 1; }

work=$(mktemp -d /tmp/webshop-bilder-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

wall() { awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0;
  for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s}' "$1"; }
rss() { awk -F': ' '/Maximum resident set size/ {print $2}' "$1"; }
per() { awk -v a="$1" -v b="$2" -v n="$3" 'BEGIN {printf "%.3f", (n > 0 ? (a - b) * 1000 / n : 0)}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}'; }

# One batch run of the configuration BENCH; its wall time.
run() {
  local name=$1 status=0
  /usr/bin/time -v -o "$work/$name.time" "$runner" -N:WEBSHOP -L:BENCH -SI \
    > "$work/$name.log" 2>&1 || status=$?
  # Status 1 is a run with logged errors (a picture that cannot be read); anything else stops.
  if [ "$status" -gt 1 ]; then
    echo "datenexport ended with status $status:" >&2
    cat "$work/$name.log" >&2
    exit 1
  fi
  wall "$work/$name.time"
}

for n in $counts; do
  export VELA_HOME="$work/suite-$n"
  # About two and a half pictures per article.
  articles=$(( n * 2 / 5 ))
  "$suite_cli" demo --scale "$articles" --seed 1 --pictures "$articles" > /dev/null 2>&1
  pictures=$(sqlite3 "$VELA_HOME/suite.db" "SELECT COUNT(*) FROM article_pictures")
  echo "== $pictures pictures of $articles articles"
  "$suite_cli" config set WEBSHOP BENCH EXPORTUMFANG=A EXPORTART=V DIFEXPBUCHUN=N \
    LOESCHGRENZE=0 EXPFILENAME=webexport.xml EXPPICDIR=bilder EXPORTPICS=N EXPORTPIATTR=J \
    > /dev/null
  cat "$VELA_HOME/suite.db" "$VELA_HOME"/pictures/demo/*.jpg > /dev/null

  a=$(run "a-$n")
  "$suite_cli" config set WEBSHOP BENCH EXPORTPICS=J > /dev/null
  rm -rf "$VELA_HOME/bilder"
  b=$(run "b-$n")
  copies=$(find "$VELA_HOME/bilder" -type f | wc -l)
  c=$(run "c-$n")

  # The baseline: vipsthumbnail over the same files, one per picture.
  mkdir -p "$work/thumbs"
  sqlite3 "$VELA_HOME/suite.db" "SELECT image_file FROM article_pictures" > "$work/files-$n"
  t0=$EPOCHREALTIME
  xargs -a "$work/files-$n" -n 200 vipsthumbnail --size 800x800 -o "$work/thumbs/%s.jpg"
  t1=$EPOCHREALTIME
  thumb=$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.3f", b - a}')
  rm -rf "$work/thumbs"

  printf '  (a) without pictures          %8s s %9s kB\n' "$a" "$(rss "$work/a-$n.time")"
  printf '  (b) pictures, empty folder    %8s s %9s kB  %s copies\n' "$b" \
    "$(rss "$work/b-$n.time")" "$copies"
  printf '  (c) pictures, copies current  %8s s %9s kB\n' "$c" "$(rss "$work/c-$n.time")"
  pb=$(per "$b" "$a" "$pictures")
  pc=$(per "$c" "$a" "$pictures")
  pt=$(per "$thumb" 0 "$pictures")
  printf '  per picture: (b) %s ms, (c) %s ms, vipsthumbnail %s ms; ratio (b) %s, (c) %s\n' \
    "$pb" "$pc" "$pt" "$(ratio "$pb" "$pt")" "$(ratio "$pc" "$pt")"
  rm -rf "$VELA_HOME"
done
