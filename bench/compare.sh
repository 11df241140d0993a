#!/usr/bin/env bash
# Quillmate against the tools a user would pick instead, in one run on the same
# files: the layout engine against pr and cat, the viewer's End against less on
# a 1 GB file (both in tmux), the directory scan against ls on 100,000 files,
# and a 1 GiB copy against cp. Prints each part's own report, then a table of
# ratios (ours / theirs for times, theirs / ours for throughput: above 1 means
# Quillmate is faster).
# Usage: bench/compare.sh [BUILD_DIR]  (a Release build with QUIL_BENCH=ON;
# built into build/release-bench when not given)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-}
if [[ -z "$build" ]]; then
  build=$here/build/release-bench
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUIL_TESTS=OFF -DQUIL_BENCH=ON \
    -DQUIL_WERROR=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)" >/dev/null
fi
build=$(realpath "$build")
bin=$build/quillmate
[[ -x "$bin" && -x "$build/bench/quil_bench" ]] || { echo "no binaries in $build" >&2; exit 1; }
log=$(mktemp -d)
trap 'rm -rf "$log"' EXIT
rows=()

echo "== layout engine vs pr and cat (100 MB each)"
SIZE_MB=${LAYOUT_MB:-100} bash "$here/bench/layout_vs_pr.sh" "$build" | tee "$log/layout"
while read -r input ours pr cat _; do
  rows+=("layout, $input|$ours MB/s|pr $pr MB/s|$(awk -v a="$ours" -v b="$pr" 'BEGIN{printf "%.1fx faster", a/b}')")
  rows+=("layout, $input|$ours MB/s|cat $cat MB/s|$(awk -v a="$ours" -v b="$cat" 'BEGIN{printf "%.2fx", a/b}')")
done < <(awk '/^(prose|source|long) +[0-9]/ {print $1, $2, $3, $4}' "$log/layout")

echo
echo "== viewer End vs less -n (1 GB, tmux)"
VIEW_MB=${VIEW_MB:-1024} sh "$here/bench/viewer_vs_less.sh" "$bin" | tee "$log/viewer"
read -r ours less < <(awk '/^End, best of five/ {print $5, $7}' "$log/viewer")
rows+=("viewer End, 1 GB|$ours ms|less -n $less ms|$(awk -v a="$ours" -v b="$less" 'BEGIN{printf "%.2fx the time", a/b}')")

echo
echo "== directory scan, sort and first page vs ls (100,000 files)"
dir=$(mktemp -d)
(cd "$dir" && seq -f 'file_%06g.txt' 1 100000 | xargs touch)
touch -d '1 hour ago' "$dir"
best_ls=999999
for _ in 1 2 3; do
  t0=$(date +%s%N); ls "$dir" >/dev/null; t1=$(date +%s%N)
  t=$(((t1 - t0) / 1000000)); ((t < best_ls)) && best_ls=$t
done
rm -rf "$dir"
"$build/bench/quil_bench" --benchmark_filter='ScanSortFirstPage_Warm' | tee "$log/scan"
scan=$(awk '/^BM_ScanSortFirstPage_Warm/ {print $2}' "$log/scan")
echo "ls: $best_ls ms"
rows+=("scan+sort+page, 100,000 files|$scan ms|ls $best_ls ms|$(awk -v a="$scan" -v b="$best_ls" 'BEGIN{printf "%.2fx the time", a/b}')")

echo
echo "== copy vs cp (1 GiB)"
QUIL_BINARY=$bin bash "$here/bench/copy_bench.sh" "${COPY_MIB:-1024}" 3 | tee "$log/copy"
read -r cp_t ours_t < <(awk '/^cp / {c=$2} /^quillmate / {q=$2} END {print c, q}' "$log/copy")
rows+=("copy, 1 GiB|$ours_t s|cp $cp_t s|$(awk -v a="$ours_t" -v b="$cp_t" 'BEGIN{printf "%.2fx the time", a/b}')")

echo
echo "== summary ($(date -u +%Y-%m-%d), $(nproc) cores)"
printf '| %-30s | %-12s | %-18s | %-18s |\n' "measure" "Quillmate" "other tool" "ratio"
printf '|%s|%s|%s|%s|\n' "--------------------------------" "--------------" "--------------------" "--------------------"
for r in "${rows[@]}"; do
  IFS='|' read -r a b c d <<<"$r"
  printf '| %-30s | %-12s | %-18s | %-18s |\n' "$a" "$b" "$c" "$d"
done
