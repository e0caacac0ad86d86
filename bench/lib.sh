# What the benchmark scripts share; sourced by them (bench/*/run.sh: . "$here/../lib.sh").

# Seconds and peak kilobytes from the report of /usr/bin/time -v.
wall() { awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0;
  for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s}' "$1"; }
rss() { awk -F': ' '/Maximum resident set size/ {print $2}' "$1"; }
# The best of several runs, so that a busy moment of the machine does not decide.
best() { sort -g | head -1; }
