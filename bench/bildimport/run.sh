#!/usr/bin/env bash
# Times the picture import (batch mode, as a scheduler starts it) of photographs of 12 megapixels
# from a local folder into the suite, scaled into 800 x 800 and stored as JPEG of quality 85,
# beside vipsthumbnail scaling the same files into 800 x 800 in one process, and reports wall
# times, their ratio and the peak memory of both, for 50 and 200 pictures.
#
#   bench/bildimport/run.sh                 # builds the release binaries first (scripts/build.sh)
#   bench/bildimport/run.sh build           # or takes the binaries of a build folder
#   BILD_BENCH_COUNTS="20" bench/bildimport/run.sh build
#
# Goals: the import takes at most 1.2 times vipsthumbnail's wall time; its peak memory stays under
# 100 MB and does not grow with the number of pictures.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/../.."
build="${1:-}"
[ -n "$build" ] || build=$(scripts/build.sh release)
suite_cli="$(cd "$build" && pwd)/tools/vela-suite"
runner="$(cd "$build" && pwd)/shell/datenexport"
counts="${BILD_BENCH_COUNTS:-50 200}"
runs="${BILD_BENCH_RUNS:-3}"

work=$(mktemp -d /tmp/bildimport-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

wall() { awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0;
  for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s}' "$1"; }
rss() { awk -F': ' '/Maximum resident set size/ {print $2}' "$1"; }
best() { sort -g | head -1; }

# Four photographs of 4000 x 3000 pixels (a gradient under noise, as a camera's picture has
# detail everywhere), copied under the article numbers of the demo suite.
mkdir -p "$work/originale"
for v in 1 2 3 4; do
  vips gaussnoise "$work/noise.v" 4000 3000 --mean 128 --sigma $((20 * v))
  vips xyz "$work/xyz.v" 4000 3000
  vips extract_band "$work/xyz.v" "$work/x.v" 0
  vips linear "$work/x.v" "$work/grad.v" 0.05 $((10 * v))
  vips add "$work/noise.v" "$work/grad.v" "$work/sum.v"
  vips bandjoin "$work/sum.v $work/sum.v $work/sum.v" "$work/rgb.v"
  vips cast "$work/rgb.v" "$work/originale/$v.jpg[Q=92]" uchar
done
rm -f "$work"/*.v
ls -l "$work/originale" | awk 'NR > 1 {printf "photograph %s: %d bytes\n", $9, $5}'

printf '%-8s %-9s %-10s %-14s %-6s %-10s %-14s\n' pictures booked import_s vipsthumb_s ratio \
  import_kb vipsthumb_kb
for n in $counts; do
  export VELA_HOME="$work/suite-$n"
  "$suite_cli" demo --scale "$n" --seed 1 > /dev/null 2>&1
  "$suite_cli" param set BILDMAXX int 800 > /dev/null
  "$suite_cli" param set BILDMAXY int 800 > /dev/null
  "$suite_cli" param set BILDQUAL int 85 > /dev/null
  bilder="$work/bilder-$n"
  mkdir -p "$bilder"
  for i in $(seq "$n"); do
    cp "$work/originale/$(( (i - 1) % 4 + 1 )).jpg" "$bilder/$(printf '1%08d' "$i").jpg"
  done
  "$suite_cli" config set BILDIMPORT BENCH BILDERLOKAL=J "LOKVERZEICHNIS=$bilder" \
    UEBERSCHR=J DUPLPRUEF=N > /dev/null
  cat "$bilder"/*.jpg "$VELA_HOME/suite.db" > /dev/null  # both start with the files in the cache

  : > "$work/import.wall"; : > "$work/import.rss"; : > "$work/base.wall"; : > "$work/base.rss"
  for _ in $(seq "$runs"); do
    # Each run books into a suite without the pictures of the run before.
    sqlite3 "$VELA_HOME/suite.db" "DELETE FROM article_pictures; VACUUM;"
    status=0
    /usr/bin/time -v -o "$work/import.time" "$runner" -IMPORT -N:BILDIMPORT -L:BENCH -SI \
      > "$work/import.log" 2>&1 || status=$?
    if [ "$status" -gt 0 ]; then
      echo "datenexport ended with status $status:" >&2
      cat "$work/import.log" >&2
      exit 1
    fi
    wall "$work/import.time" >> "$work/import.wall"
    rss "$work/import.time" >> "$work/import.rss"
    rm -rf "$work/thumbs" && mkdir "$work/thumbs"
    /usr/bin/time -v -o "$work/base.time" vipsthumbnail --size 800x800 \
      -o "$work/thumbs/%s.jpg[Q=85]" "$bilder"/*.jpg
    wall "$work/base.time" >> "$work/base.wall"
    rss "$work/base.time" >> "$work/base.rss"
  done
  booked=$(sqlite3 "$VELA_HOME/suite.db" "SELECT COUNT(*) FROM article_pictures WHERE image_data IS NOT NULL")
  [ "$booked" -eq "$n" ] || { echo "booked $booked of $n pictures" >&2; exit 1; }
  i=$(best < "$work/import.wall"); b=$(best < "$work/base.wall")
  printf '%-8s %-9s %-10s %-14s %-6s %-10s %-14s\n' "$n" "$booked" "$i" "$b" \
    "$(awk -v i="$i" -v b="$b" 'BEGIN {printf "%.2f", (b > 0 ? i / b : 0)}')" \
    "$(sort -g "$work/import.rss" | tail -1)" "$(sort -g "$work/base.rss" | tail -1)"
done
