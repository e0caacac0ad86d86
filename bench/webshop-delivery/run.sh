#!/usr/bin/env bash
# Times the web-shop export's delivery steps on the article document of a demo suite of 100,000
# articles (a full export with stock), each beside a baseline measured in the same run:
#   - the streamed schema check against webexport.xsd beside xmllint --noout --stream --schema
#     (wall time and peak memory);
#   - archive + FTP upload to a vsftpd on loopback beside zip -6 + curl -T --netrc-file.
#
#   bench/webshop-delivery/run.sh build-rel     # a release build folder (VELA_BUILD_BENCH=ON)
#   DELIVERY_BENCH_SCALE=10000 bench/webshop-delivery/run.sh build-rel
#
# Goals: the check within 1.1x of xmllint with a few MB of memory that does not grow with the
# document; archive and upload within 1.2x of zip and curl. Runs as root (the FTP server's user).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/../.."
build="$(cd "${1:?usage: run.sh BUILD_FOLDER}" && pwd)"
suite_cli="$build/tools/vela-suite"
runner="$build/shell/datenexport"
bench="$build/bench/webshop-delivery/webshop_delivery_bench"
scale="${DELIVERY_BENCH_SCALE:-100000}"
schema="$PWD/generators/webshop/webexport.xsd"

work=$(mktemp -d /tmp/webshop-delivery.XXXXXX)
trap 'rm -rf "$work"' EXIT
wall() { awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0;
  for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s}' "$1"; }
rss() { awk -F': ' '/Maximum resident set size/ {print $2}' "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}'; }

export VELA_HOME="$work/suite"
"$suite_cli" demo --scale "$scale" --seed 1 > /dev/null 2>&1
"$suite_cli" config set WEBSHOP BENCH EXPORTUMFANG=A EXPORTART=V EXPORTBEST=J BESTFILS0=1 \
  BESTFILS1=2 EXPORTFILBEST=J EXPORTDI=J EXPORTALTARTNR=J EXPFILENAME=webexport.xml \
  DIFEXPBUCHUN=N CODIERUNG=UTF-8 > /dev/null
"$runner" -N:WEBSHOP -L:BENCH -SI > "$work/run.log" 2>&1
doc="$VELA_HOME/webexport.xml"
echo "== $scale articles, document $(du -m "$doc" | cut -f1) MB"

/usr/bin/time -v -o "$work/xmllint.time" xmllint --noout --stream --schema "$schema" "$doc" \
  > /dev/null 2> "$work/xmllint.out" || true
/usr/bin/time -v -o "$work/ours.time" "$bench" validate "$schema" "$doc"
printf '  schema check  ours %6s s %8s kB   xmllint %6s s %8s kB   ratio %s\n' \
  "$(wall "$work/ours.time")" "$(rss "$work/ours.time")" "$(wall "$work/xmllint.time")" \
  "$(rss "$work/xmllint.time")" "$(ratio "$(wall "$work/ours.time")" "$(wall "$work/xmllint.time")")"
"$bench" deliver "$doc" | sed 's/^/  /'
