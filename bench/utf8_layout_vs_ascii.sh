#!/usr/bin/env bash
# The layout engine on UTF-8 prose against the same on ASCII prose, 100 MB
# each, whole process: one copy with the header and line numbers on, read
# through the DOS layer, the reading decided at open. The goal: UTF-8 text at
# most 1.5 times the time of ASCII text. Kinds of UTF-8 prose: Latin letters
# with one in 25 accented (about what French or German prose has), the same
# with one in eight (a stress case), and Greek (every letter two bytes).
# The kinds' runs are interleaved; the figures are the medians (and the ratio
# of the best runs).
# Usage: bench/utf8_layout_vs_ascii.sh [BUILD_DIR]   (a build with QUIL_BENCH=ON)
# Environment: SIZE_MB (100), RUNS (5).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/release}
bench=$build/bench/quil_bench
[[ -x "$bench" ]] || { echo "no $bench: build with -DQUIL_BENCH=ON first" >&2; exit 1; }
size_mb=${SIZE_MB:-100}
runs=${RUNS:-5}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One megabyte of prose: words of 1 to 10 letters, lines of about 72 letters,
# now and then a comma or an empty line. `kind` picks the letters.
prose() {  # prose KIND
  LC_ALL=C awk -v kind="$1" 'BEGIN { srand(1); n = 0; line = ""; chars = 0;
    split("e t a o i n s h r d l u c m", latin, " ");
    split("\303\244 \303\266 \303\274 \303\237 \303\251 \303\250", accent, " ");
    split("\316\261 \316\262 \316\263 \316\264 \316\265 \316\266 \316\267 \316\270 \316\271 \316\272 \316\273 \316\274 \316\275 \316\276 \316\277 \317\200 \317\201 \317\203 \317\204 \317\205", greek, " ");
    while (n < 1048576) {
      k = 1 + int(rand() * 10); w = "";
      for (i = 0; i < k; i++) {
        if (kind == "greek") w = w greek[1 + int(rand() * 20)];
        else if (kind == "latin" && rand() < .04) w = w accent[1 + int(rand() * 6)];
        else if (kind == "accents" && rand() < .125) w = w accent[1 + int(rand() * 6)];
        else w = w latin[1 + int(rand() * 14)];
      }
      line = line w (rand() < .08 ? ", " : " "); chars += k + 1;
      if (chars >= 72) { print line "."; n += length(line) + 2; line = ""; chars = 0;
        if (rand() < .12) { print ""; n++ } }
    } }' >"$work/$1.1"
}

secs() {  # secs FILE: seconds of one run
  local t0 t1
  t0=$(date +%s.%N)
  QUIL_LAYOUT_FILE=$1 "$bench" --benchmark_filter='^BM_LayoutFile' >/dev/null 2>&1
  t1=$(date +%s.%N)
  echo "$t1 - $t0" | bc -l
}
median() { sort -g | awk '{a[NR] = $1} END {print NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

kinds="ascii latin accents greek"
for kind in $kinds; do
  prose "$kind"
  f="$work/$kind.$size_mb"
  : >"$f"
  for ((i = 0; i < size_mb; i++)); do cat "$work/$kind.1" >>"$f"; done
  truncate -s "${size_mb}M" "$f"
  cat "$f" >/dev/null  # warm the page cache
  : >"$work/$kind.t"
done
# The kinds take turns, so that a busy spell of the machine falls on all of them.
for ((r = 0; r < runs; r++)); do
  for kind in $kinds; do secs "$work/$kind.$size_mb" >>"$work/$kind.t"; done
done

printf '%-7s %10s %10s %12s\n' prose "MB/s" "vs ASCII" "best vs best"
m_ascii=$(median <"$work/ascii.t")
b_ascii=$(sort -g "$work/ascii.t" | head -n 1)
for kind in $kinds; do
  m=$(median <"$work/$kind.t")
  b=$(sort -g "$work/$kind.t" | head -n 1)
  printf '%-7s %10.0f %9.2fx %11.2fx\n' "$kind" "$(echo "$size_mb / $m" | bc -l)" \
    "$(echo "$m / $m_ascii" | bc -l)" "$(echo "$b / $b_ascii" | bc -l)"
done
