#!/usr/bin/env bash
# `quillmate print -n -o OUT FILE` against `pr -n -h X -l 66 -w 80 FILE > OUT`
# and `cat FILE > OUT`, as whole processes from the shell, on 100 MB of prose, of
# source code and of very long lines (and prose through a pipe). The runs are
# interleaved; each line gives medians and min-max, the ratios of the medians,
# and quillmate's peak memory. Settings: the defaults (an empty QUILDATA).
# Usage: bench/print_cli_vs_pr.sh [BUILD_DIR]  (built as Release into
# build/release-bench when not given)
# Environment: SIZE_MB (100), RUNS (5); BASE_BIN, another quillmate binary (an
# older build) timed in the same turns, for a before-and-after figure.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/bench/release_build.sh"
build=$(release_build "${1:-}")
bin=$build/quillmate
[[ -x "$bin" ]] || { echo "no $bin" >&2; exit 1; }
size_mb=${SIZE_MB:-100}
runs=${RUNS:-5}
base=${BASE_BIN:-}
[[ -z "$base" || -x "$base" ]] || { echo "no $base" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/cfg"
export QUILDATA=$work/cfg
unset QUILLPT1 QUILLPT2

# One megabyte of each kind, repeated to the size wanted.
source "$(dirname "${BASH_SOURCE[0]}")/text_samples.sh"
make_samples "$work"
for kind in prose source long; do
  for ((i = 0; i < size_mb; i++)); do cat "$work/$kind.1"; done >"$work/$kind"
  rm "$work/$kind.1"
done

ms() {  # ms CMD...: wall milliseconds of one run
  local t0 t1
  t0=$(date +%s%N)
  "$@"
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000000))
}
# Median, min and max of the numbers on standard input: "median min max".
stats() { sort -n | awk '{a[NR] = $1} END {m = NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2; print m, a[1], a[NR]}'; }
peak_kb() {  # peak_kb FILE|-: quillmate's peak resident memory, in KB (0 without GNU time)
  [[ -x /usr/bin/time ]] || { echo 0; return; }
  if [[ $1 == - ]]; then
    cat "$work/prose" | /usr/bin/time -o "$work/kb" -f %M "$bin" print -n -o "$work/out.q" -
  else
    /usr/bin/time -o "$work/kb" -f %M "$bin" print -n -o "$work/out.q" "$1"
  fi
  tail -n 1 "$work/kb"
}

q_file() { "$bin" print -n -o "$work/out.q" "$1"; }
q_pipe() { cat "$1" | "$bin" print -n -o "$work/out.q" -; }
b_file() { "$base" print -n -o "$work/out.b" "$1"; }
b_pipe() { cat "$1" | "$base" print -n -o "$work/out.b" -; }
pr_file() { pr -n -h X -l 66 -w 80 "$1" >"$work/out.pr"; }
cat_file() { cat "$1" >"$work/out.cat"; }

echo "$size_mb MB each, $runs interleaved runs; medians (min-max) in seconds"
for kind in prose source long pipe; do
  input=$work/$kind
  q=q_file b=b_file
  if [[ $kind == pipe ]]; then input=$work/prose; q=q_pipe; b=b_pipe; fi
  : >"$work/t.q"; : >"$work/t.pr"; : >"$work/t.cat"; : >"$work/t.b"
  for ((r = 0; r < runs; r++)); do
    if [[ -n "$base" ]]; then ms $b "$input" >>"$work/t.b"; fi
    ms $q "$input" >>"$work/t.q"
    ms pr_file "$input" >>"$work/t.pr"
    ms cat_file "$input" >>"$work/t.cat"
  done
  read -r qm qlo qhi < <(stats <"$work/t.q")
  read -r pm plo phi < <(stats <"$work/t.pr")
  read -r cm clo chi < <(stats <"$work/t.cat")
  if [[ -n "$base" ]]; then
    read -r bm blo bhi < <(stats <"$work/t.b")
    cmp -s "$work/out.b" "$work/out.q" || echo "$kind: the base binary prints other bytes" >&2
  fi
  kb=$(peak_kb "$([[ $kind == pipe ]] && echo - || echo "$input")")
  awk -v k="$kind" -v qm="$qm" -v qlo="$qlo" -v qhi="$qhi" -v pm="$pm" -v plo="$plo" -v phi="$phi" \
    -v cm="$cm" -v clo="$clo" -v chi="$chi" -v kb="$kb" -v out="$(stat -c %s "$work/out.q")" 'BEGIN {
    printf "%-6s quillmate %.2f (%.2f-%.2f)  pr %.2f (%.2f-%.2f)  cat %.2f (%.2f-%.2f)  pr/quillmate %.1fx  quillmate/cat %.1fx  peak %.1f MB  out %d MB\n",
      k, qm / 1000, qlo / 1000, qhi / 1000, pm / 1000, plo / 1000, phi / 1000, cm / 1000, clo / 1000, chi / 1000,
      pm / qm, qm / (cm > 0 ? cm : 1), kb / 1024, out / 1048576 }'
  if [[ -n "$base" ]]; then
    awk -v k="$kind" -v bm="$bm" -v blo="$blo" -v bhi="$bhi" -v qm="$qm" -v pm="$pm" -v cm="$cm" 'BEGIN {
    printf "%-6s base %.2f (%.2f-%.2f)  pr/base %.1fx  base/cat %.1fx  base/quillmate %.2fx\n",
      k, bm / 1000, blo / 1000, bhi / 1000, pm / bm, bm / (cm > 0 ? cm : 1), bm / qm }'
  fi
done
