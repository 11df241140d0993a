#!/usr/bin/env bash
# Quillmate against the tools a user would pick instead, end to end, on the
# same files and directories: the real program on a pseudo-terminal of its own
# at 80 x 25 (bench/drive/pty_drive.cpp), each run a fresh start with no
# listing read before, the other tool as a whole process, interleaved, after a
# warm-up run of each (disk caches warm on both sides). Each figure is the
# median of the runs with their min and max.
#   - start to the first screen of a directory of 1,000, 100,000 and 1,000,000
#     files, 55% and 10% of whose names need an 8.3 alias, against `ls DIR`,
#     the floor of a start and the file managers nnn, mc and vifm where
#     installed (bench/start_vs_file_managers.sh), with the peak memory of each;
#   - printing 100 MB with header and line numbers to a redirect file (Enter
#     to the file closed) against `pr -n -h X -l 66 -w 80 FILE > OUT`.
# Then every other standalone side-by-side script, bench/*_vs_*.sh,
# bench/terminal_bytes.sh and bench/idle_wakeups.sh, each run as `SCRIPT BUILD_DIR` (the scripts that take
# the binary instead are named below) with QUIL_BINARY and QUIL_BUILD_DIR in its
# environment, and the summary table.
# Usage: bench/compare.sh [BUILD_DIR]  (a Release build with QUIL_BENCH=ON;
# built into build/release-bench when not given)
# Environment: RUNS (5), BIG_FILES (1000000), PRINT_MB (100), KEEP (where the
# start's sample directories are kept between runs; see that script).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/bench/release_build.sh"
build=$(release_build "${1:-}")
bin=$build/quillmate
drive=$build/bench/quil_pty_drive
[[ -x "$bin" && -x "$drive" ]] || { echo "no binaries in $build" >&2; exit 1; }
runs=${RUNS:-5}
big=${BIG_FILES:-1000000}
print_mb=${PRINT_MB:-100}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rows=()

# median min max of the numbers on stdin
stats() { sort -g | awk '{v[NR] = $1} END {m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
  printf "%.1f %.1f %.1f\n", m, v[1], v[NR]}'; }
ms() { awk -v k="$1" '$1 == k {print $2}'; }

# The settings of the print runs: those of bench/quiet_settings.sh (no title
# screen) with the header and line numbers on.
source "$here/bench/quiet_settings.sh"
cfgp=$work/cfgp
make_quiet_settings "$drive" "$bin" "$cfgp"
poke "$cfgp/quil6.dat" 0x05 00  # header_off
poke "$cfgp/quil6.dat" 0xBF 01  # print_line_numbers

# Start to the first screen: the rows of bench/start_vs_file_managers.sh.
SIZES="1000 100000 $big" RUNS=$runs bash "$here/bench/start_vs_file_managers.sh" "$build" |
  tee "$work/start"
while read -r _ share n _ om omin omax _; do
  read -r lm lmin lmax < <(awk -v s="$share" -v n="$n" '$1 == "start" && $2 == s && $3 == n && $4 == "ls" \
    {print $5, $6, $7}' "$work/start")
  read -r fm < <(awk -v s="$share" -v n="$n" '$1 == "start" && $2 == s && $3 == n && $4 == "floor" \
    {print $5}' "$work/start")
  ratio=$(awk -v a="$om" -v b="$lm" -v f="$fm" 'BEGIN {printf "%.2fx ls, %.2fx the floor", a / b, a / f}')
  rows+=("start to first screen, $n files, $share% aliases|$om ms ($omin-$omax)|ls $lm ms ($lmin-$lmax); floor $fm ms|$ratio")
done < <(awk '$1 == "start" && $4 == "quillmate"' "$work/start")
while read -r _ share per_entry _ _ _ _ _ _ n_to _; do
  rows+=("memory of the listing, $n_to files, ${share%:}% aliases|$per_entry bytes an entry|||")
done < <(awk '$1 == "memory"' "$work/start" | tr -d '(),')

echo
echo "== print ${print_mb} MB, header and line numbers, to a redirect file vs pr (median of $runs, ms)"
p=$work/print
mkdir -p "$p"
source "$here/bench/text_samples.sh"
make_samples "$work"
for ((i = 0; i < print_mb; i++)); do cat "$work/prose.1"; done >"$p/BIG.TXT"
touch -d '1 hour ago' "$p"
: >"$work/ours" && : >"$work/pr"
for ((i = 0; i <= runs; i++)); do
  rm -f "$p/OUT.TXT" "$work/pr.out"
  # The cursor starts on "."; BIG.TXT is two down. P, R, the name, then Enter.
  out=$(cd "$p" && QUILDATA=$cfgp TERM=xterm-256color "$drive" --ready "All Mark Tog" \
    --keys '\e[B' --keys '\e[B' --keys p --keys r --keys OUT.TXT --go '\r' \
    --closed "$p/OUT.TXT" --timeout 120 -- "$bin")
  t_pr=$("$drive" --plain --out "$work/pr.out" -- pr -n -h X -l 66 -w 80 "$p/BIG.TXT" | ms run_ms)
  ((i == 0)) && continue
  echo "$out" | ms go_ms >>"$work/ours"
  echo "$t_pr" >>"$work/pr"
done
ours_bytes=$(stat -c %s "$p/OUT.TXT")
pr_bytes=$(stat -c %s "$work/pr.out")
read -r om omin omax < <(stats <"$work/ours")
read -r pm pmin pmax < <(stats <"$work/pr")
ratio=$(awk -v a="$om" -v b="$pm" 'BEGIN {printf "%.1fx faster", b / a}')
echo "quillmate $om ms ($omin-$omax), $ours_bytes bytes written"
echo "pr        $pm ms ($pmin-$pmax), $pr_bytes bytes written"
echo "ratio     $ratio"
rows+=("print ${print_mb} MB to a redirect file|$om ms ($omin-$omax)|pr -n $pm ms ($pmin-$pmax)|$ratio")
rm -rf "$p" "$work/pr.out"

# The standalone side-by-side scripts.
for s in "$here"/bench/*_vs_*.sh "$here"/bench/terminal_bytes.sh "$here"/bench/idle_wakeups.sh; do
  [[ -f "$s" ]] || continue
  name=$(basename "$s" .sh)
  [[ $name == start_vs_file_managers ]] && continue  # run above
  echo
  echo "== $name"
  case $name in
    viewer_vs_less | terminal_bytes | idle_wakeups) args=("$bin") ;;
    copy_small_vs_cp) args=() ;;  # its argument is the number of runs
    *) args=("$build") ;;
  esac
  if ! QUIL_BINARY=$bin QUIL_BUILD_DIR=$build bash "$s" "${args[@]}" 2>&1 | tee "$work/$name.log"; then
    echo "($name failed)"
    continue
  fi
  case $name in
    layout_vs_pr)
      while read -r input ours pr _; do
        rows+=("layout engine in-process, $input|$ours MB/s|pr $pr MB/s|$(awk -v a="$ours" -v b="$pr" \
          'BEGIN{printf "%.1fx faster", a/b}')")
      done < <(awk '/^(prose|source|long) +[0-9]/ {print $1, $2, $3}' "$work/$name.log")
      ;;
    copy_small_vs_cp)
      line=$(grep -m1 '^copy ' "$work/$name.log" || true)
      [[ -n "$line" ]] && rows+=("$(echo "$line" | sed -E 's/^(copy [^,]*),.*quillmate ([^,]*), cp ([^,]*), ratio ([0-9.]+).*/\1|\2|cp \3|\4x the time/')")
      ;;
    print_cli_vs_pr)
      read -r ours pr < <(awk '$1 == "prose" {print $3, $6}' "$work/$name.log")
      [[ -n "${pr:-}" ]] && rows+=("quillmate print, 100 MB of prose|$ours s|pr $pr s|$(awk \
        -v a="$ours" -v b="$pr" 'BEGIN{printf "%.1fx faster", b/a}')")
      ;;
    viewer_vs_less)
      read -r ours less < <(awk '/^End, best of five/ {print $5, $7}' "$work/$name.log")
      [[ -n "${less:-}" ]] && rows+=("viewer End, 1 GB (tmux)|$ours ms|less -n $less ms|$(awk \
        -v a="$ours" -v b="$less" 'BEGIN{printf "%.2fx the time", a/b}')")
      ;;
  esac
done

echo
echo "== copy vs cp (1 GiB)"
QUIL_BINARY=$bin bash "$here/bench/copy_bench.sh" "${COPY_MIB:-1024}" 3 | tee "$work/copy"
read -r cp_t ours_t < <(awk '/^cp / {c=$2} /^quillmate / {q=$2} END {print c, q}' "$work/copy")
rows+=("copy, 1 GiB|$ours_t s|cp $cp_t s|$(awk -v a="$ours_t" -v b="$cp_t" 'BEGIN{printf "%.2fx the time", a/b}')")

echo
echo "== summary ($(date -u +%Y-%m-%d), $(nproc) cores, $(uname -r))"
printf '| %s | %s | %s | %s |\n' "measure" "Quillmate" "other tool" "ratio"
printf '|---|---|---|---|\n'
for r in "${rows[@]}"; do
  IFS='|' read -r a b c d <<<"$r"
  printf '| %s | %s | %s | %s |\n' "$a" "$b" "$c" "$d"
done
echo
sed -n '/^== start to the first complete screen/,$p' "$work/start"
