#!/usr/bin/env bash
# Times "vela-suite import" of interchange files of 20 MB and 200 MB (articles with their bar
# codes, stock and prices) beside the sqlite3 shell running the same records as INSERT statements
# in one transaction, and reports wall times, their ratio and the peak memory of both; then the
# import of a file whose one text is 100 MB (refused). With BEFORE=path/to/older/vela-suite the
# same files go through that program too, for a before-and-after table.
#
#   bench/import/run.sh                 # builds the release binaries first (scripts/build.sh)
#   bench/import/run.sh build-rel       # or takes the binaries of a build folder
#   IMPORT_BENCH_SIZES="20" bench/import/run.sh build-rel
#
# Goal: the import's peak memory does not grow with the file (it holds one record at a time), and
# a text over the limit is refused without reading the rest of it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/../.."
build="${1:-}"
[ -n "$build" ] || build=$(scripts/build.sh release)
suite_cli="$(cd "$build" && pwd)/tools/vela-suite"
sizes="${IMPORT_BENCH_SIZES:-20 200}"
python=/usr/bin/python3

work=$(mktemp -d /tmp/import-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

wall() { awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0;
  for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s}' "$1"; }
rss() { awk -F': ' '/Maximum resident set size/ {print $2}' "$1"; }

# One import into a fresh suite: "seconds kilobytes status".
import_with() {
  local cli="$1" file="$2" status=0
  export VELA_HOME="$work/suite"
  rm -rf "$VELA_HOME"
  "$cli" init > /dev/null
  /usr/bin/time -v -o "$work/import.time" "$cli" import "$file" > "$work/import.log" 2>&1 ||
    status=$?
  echo "$(wall "$work/import.time") $(rss "$work/import.time") $status"
}

printf '%-8s %-10s %-9s %-10s %-6s %-10s %-10s %-10s %-10s\n' file_mb records import_s \
  sqlite3_s ratio import_kb sqlite3_kb before_s before_kb
for mb in $sizes; do
  "$python" "$here/gen.py" "$mb" "$work/suite-$mb.json" "$work/suite-$mb.sql"
  read -r t kb status < <(import_with "$suite_cli" "$work/suite-$mb.json")
  if [ "$status" != 0 ]; then
    echo "vela-suite import ended with status $status:" >&2
    cat "$work/import.log" >&2
    exit 1
  fi
  records=$(awk '{print $2}' "$work/import.log")
  rm -rf "$work/base"
  VELA_HOME="$work/base" "$suite_cli" init > /dev/null
  /usr/bin/time -v -o "$work/base.time" sqlite3 "$work/base/suite.db" < "$work/suite-$mb.sql"
  b=$(wall "$work/base.time")
  before_t=-; before_kb=-
  if [ -n "${BEFORE:-}" ]; then read -r before_t before_kb _ < <(import_with "$BEFORE" "$work/suite-$mb.json"); fi
  printf '%-8s %-10s %-9s %-10s %-6s %-10s %-10s %-10s %-10s\n' \
    "$(( $(stat -c %s "$work/suite-$mb.json") >> 20 ))" "$records" "$t" "$b" \
    "$(awk -v e="$t" -v b="$b" 'BEGIN {printf "%.2f", (b > 0 ? e / b : 0)}')" "$kb" \
    "$(rss "$work/base.time")" "$before_t" "$before_kb"
  rm -f "$work/suite-$mb.json" "$work/suite-$mb.sql"
done

"$python" "$here/gen.py" --long-text 100 "$work/long.json"
read -r t kb status < <(import_with "$suite_cli" "$work/long.json")
echo "one text of 100 MB: status $status after $t s with $kb KB: $(head -c 200 "$work/import.log")"
if [ -n "${BEFORE:-}" ]; then
  read -r t kb status < <(import_with "$BEFORE" "$work/long.json")
  echo "  before: status $status after $t s with $kb KB"
fi
