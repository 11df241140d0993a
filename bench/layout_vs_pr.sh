#!/usr/bin/env bash
# The layout engine against `pr -n -l 66 -w 80` and `cat` on 100 MB of prose,
# of source code and of very long lines, in one run: throughput of each whole
# process (the engine formats one copy with the header and line numbers on,
# reading through the DOS layer), and, because timings are noisy here,
# instructions per input byte from callgrind (on 10 MB, repeatable).
# Usage: bench/layout_vs_pr.sh [BUILD_DIR]   (a build with QUIL_BENCH=ON)
# Environment: SIZE_MB (100), CALLGRIND_MB (10; 0 skips callgrind).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/release}
bench=$build/bench/quil_bench
[[ -x "$bench" ]] || { echo "no $bench: build with -DQUIL_BENCH=ON first" >&2; exit 1; }
size_mb=${SIZE_MB:-100}
cg_mb=${CALLGRIND_MB:-10}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One megabyte of each kind, repeated to the size wanted.
source "$(dirname "${BASH_SOURCE[0]}")/text_samples.sh"
make_samples "$work"

make_big() {  # make_big NAME MB
  local i
  : >"$work/$1.$2"
  for ((i = 0; i < $2; i++)); do cat "$work/$1.1" >>"$work/$1.$2"; done
}

seconds() {  # seconds CMD...: wall time of one run, output discarded
  local t0 t1
  t0=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  t1=$(date +%s.%N)
  echo "$t1 - $t0" | bc -l
}

engine() {  # the layout engine on one file, one copy
  QUIL_LAYOUT_FILE=$1 "$bench" --benchmark_filter='^BM_LayoutFile'
}

printf '%-7s %10s %10s %10s %8s %14s\n' input "ours MB/s" "pr MB/s" "cat MB/s" "vs pr" "peak RSS (KB)"
for kind in prose source long; do
  make_big "$kind" "$size_mb"
  f="$work/$kind.$size_mb"
  cat "$f" >/dev/null  # warm the page cache
  t_ours=$(seconds engine "$f")
  t_pr=$(seconds pr -n -l 66 -w 80 "$f")
  t_cat=$(seconds cat "$f")
  rss=$( { /usr/bin/time -f '%M' env QUIL_LAYOUT_FILE="$f" "$bench" \
             --benchmark_filter='^BM_LayoutFile' >/dev/null; } 2>&1 | tail -n 1 || echo "?")
  printf '%-7s %10.0f %10.0f %10.0f %7.1fx %14s\n' "$kind" \
    "$(echo "$size_mb / $t_ours" | bc -l)" "$(echo "$size_mb / $t_pr" | bc -l)" \
    "$(echo "$size_mb / $t_cat" | bc -l)" "$(echo "$t_pr / $t_ours" | bc -l)" "$rss"
  rm -f "$f"
done

if [[ "$cg_mb" != 0 ]] && command -v valgrind >/dev/null 2>&1; then
  echo
  echo "instructions per input byte (callgrind, $cg_mb MB; process start-up included):"
  ir() {  # ir CMD...: total instructions of one run
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
      sed -n 's/.*Collected : \([0-9]*\).*/\1/p' | tail -n 1
  }
  bytes=$((cg_mb * 1048576))
  base=$(QUIL_LAYOUT_FILE= ir "$bench" --benchmark_filter='^none$')
  for kind in prose source long; do
    make_big "$kind" "$cg_mb"
    f="$work/$kind.$cg_mb"
    ours=$(QUIL_LAYOUT_FILE=$f ir "$bench" --benchmark_filter='^BM_LayoutFile')
    pr_ir=$(ir pr -n -l 66 -w 80 "$f")
    printf '%-7s ours %6.1f   pr %6.1f\n' "$kind" "$(echo "($ours - $base) / $bytes" | bc -l)" \
      "$(echo "$pr_ir / $bytes" | bc -l)"
    rm -f "$f"
  done
fi
