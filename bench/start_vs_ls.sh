#!/usr/bin/env bash
# Start to the first page of a directory against `ls DIR` (sorted, to
# /dev/null), end to end: the real program on a pseudo-terminal of its own at
# 80 x 25 (bench/drive/pty_drive.cpp), each run a fresh start that has read no
# listing before, timed from the spawn to the last byte of the first screen;
# `ls` as a whole process; the two take turns after a warm-up run of each.
# Prints one line a size (median, min-max, ratio, the program's peak memory)
# and the memory an entry takes between the smallest and the largest size.
# Usage: bench/start_vs_ls.sh BUILD_DIR  (a Release build with QUIL_BENCH=ON)
# Environment: RUNS (11), SIZES ("1000 100000 1000000"), KEEP (a directory
# where the sample directories are kept for the next run, made when missing).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:?usage: $0 BUILD_DIR}")
bin=$build/quillmate
drive=$build/bench/quil_pty_drive
[[ -x "$bin" && -x "$drive" ]] || { echo "no binaries in $build" >&2; exit 1; }
runs=${RUNS:-11}
sizes=${SIZES:-1000 100000 1000000}
keep=${KEEP:-}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$here/bench/quiet_settings.sh"
cfg=$work/cfg
make_quiet_settings "$drive" "$bin" "$cfg"

# median min max of the numbers on stdin
stats() { sort -g | awk '{v[NR] = $1} END {m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
  printf "%.1f %.1f %.1f\n", m, v[1], v[NR]}'; }
ms() { awk -v k="$1" '$1 == k {print $2}'; }

# A directory of n empty files in random order of names, one in ten a long name
# with blanks (an alias), and 20 subdirectories; older than the racy window.
make_dir() {
  mkdir -p "$1"
  (cd "$1" && awk -v n="$2" 'BEGIN { for (i = 0; i < n; i++) {
      h = (i * 2654435761) % 4294967296;
      if (i % 10) printf "%08x.txt\n", h; else printf "report %d final.text\n", i } }' |
    xargs -d '\n' touch && mkdir sub{00..19})
  touch -d '1 hour ago' "$1"
}

echo "== start to first page vs ls (median of $runs, min-max, ms)"
printf '%-10s %9s %-15s %9s %-15s %8s %10s\n' files quillmate min-max ls min-max ratio "peak KB"
: >"$work/peaks"
for n in $sizes; do
  if [[ -n "$keep" ]]; then
    d=$keep/d$n
    [[ -f $d.made ]] || { rm -rf "$d" && make_dir "$d" "$n" && : >"$d.made"; }
  else
    d=$work/d$n
    make_dir "$d" "$n"
  fi
  : >"$work/ours" && : >"$work/ls" && : >"$work/peak"
  for ((i = 0; i <= runs; i++)); do  # run 0 is the warm-up
    out=$(cd "$d" && QUILDATA=$cfg TERM=xterm-256color "$drive" --ready "All Mark Tog" \
      --timeout 120 -- "$bin")
    t_ls=$("$drive" --plain -- ls "$d" | ms run_ms)
    ((i == 0)) && continue
    echo "$out" | ms start_ms >>"$work/ours"
    echo "$out" | ms peak_kb >>"$work/peak"
    echo "$t_ls" >>"$work/ls"
  done
  read -r om omin omax < <(stats <"$work/ours")
  read -r lm lmin lmax < <(stats <"$work/ls")
  peak=$(stats <"$work/peak" | cut -d' ' -f1)
  ratio=$(awk -v a="$om" -v b="$lm" 'BEGIN {printf "%.2fx", a / b}')
  printf '%-10s %9s %-15s %9s %-15s %8s %10s\n' "$n" "$om" "($omin-$omax)" "$lm" "($lmin-$lmax)" \
    "$ratio" "$peak"
  echo "$n $peak" >>"$work/peaks"
  [[ -n "$keep" ]] || rm -rf "$d"
done
if (($(wc -l <"$work/peaks") > 1)); then
  read -r small_n small_kb < <(head -n 1 "$work/peaks")
  read -r big_n big_kb < <(tail -n 1 "$work/peaks")
  per_entry=$(awk -v a="$big_kb" -v b="$small_kb" -v n="$big_n" -v m="$small_n" \
    'BEGIN {printf "%.0f", (a - b) * 1024 / (n - m)}')
  echo "memory: $per_entry bytes an entry (peak, $small_n to $big_n files)"
fi
