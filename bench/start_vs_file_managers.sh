#!/usr/bin/env bash
# Start to the first complete screen of a directory, end to end, against the
# file managers a user would pick instead (nnn, mc, vifm, each where installed),
# `ls DIR` (sorted, to /dev/null), and the floor of a start
# (bench/floor/start_floor.cpp: readdir, sort, one ncurses screen of the names).
# Quillmate, the floor and each file manager run on a pseudo-terminal of their
# own at 80 x 25 (bench/drive/pty_drive.cpp) in the directory, each run a fresh
# start, timed from the spawn to the last byte of the first screen: the output
# once the screen's own mark has appeared and the terminal has then stayed
# quiet for 60 ms. `ls` runs as a whole process. The tools take turns, round
# by round, after a warm-up round. The file managers get a private HOME and
# XDG directories, so they read nothing of the user's and write nothing there:
# each run starts from the same home, the one each wrote at a first start in
# an empty directory (its configuration made, nothing remembered of the bench
# directories, such as vifm's cursor place). mc runs without its subshell (-u),
# which only starts a shell for the command line.
# Prints one line a tool, size and share of aliases ("start ALIASES FILES TOOL
# median min max peak_kb"), the same as a table, and the bytes an entry takes in
# Quillmate's peak memory between the smallest and the largest size.
# Usage: bench/start_vs_file_managers.sh BUILD_DIR  (a Release build with QUIL_BENCH=ON)
# Environment: RUNS (11), SIZES ("1000 100000 1000000"), ALIASES ("55 10", the
# share of names that need an 8.3 alias, see bench/bench_dirs.sh), KEEP (a
# directory where the sample directories are kept for the next run, made when
# missing; the default is under BUILD_DIR, removed at the end).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:?usage: $0 BUILD_DIR}")
bin=$build/quillmate
drive=$build/bench/quil_pty_drive
floor=$build/bench/quil_start_floor
[[ -x "$bin" && -x "$drive" && -x "$floor" ]] || { echo "no binaries in $build" >&2; exit 1; }
runs=${RUNS:-11}
sizes=${SIZES:-1000 100000 1000000}
shares=${ALIASES:-55 10}
keep=${KEEP:-}

work=$(mktemp -d "$build/start-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
source "$here/bench/quiet_settings.sh"
source "$here/bench/bench_dirs.sh"
cfg=$work/cfg
make_quiet_settings "$drive" "$bin" "$cfg"
home=$work/home
mkdir -p "$home/.config" "$home/.local/share" "$home/.local/state" "$home/.cache" "$home/tmp"
# The temporary directory too: mc and vifm keep their sockets and scratch files there.
fm_env=(env "HOME=$home" "XDG_CONFIG_HOME=$home/.config" "XDG_DATA_HOME=$home/.local/share"
  "XDG_STATE_HOME=$home/.local/state" "XDG_CACHE_HOME=$home/.cache" "TMPDIR=$home/tmp"
  TERM=xterm-256color)

tools=(quillmate floor ls)
for fm in nnn mc vifm; do
  if command -v "$fm" >/dev/null; then
    tools+=("$fm")
  else
    echo "($fm is not installed: skipped)"
  fi
done
# The home every run starts from: each file manager's first start, in an empty
# directory, ended as the bench ends it.
mkdir -p "$work/empty"
for fm in nnn mc vifm; do
  command -v "$fm" >/dev/null || continue
  args=()
  [[ $fm == mc ]] && args=(-u)
  (cd "$work/empty" && "${fm_env[@]}" "$drive" --quiet 300 --timeout 30 -- "$fm" "${args[@]}" >/dev/null) || true
done
cp -a "$home" "$work/home.start"
fresh_home() { rm -rf "$home" && cp -a "$work/home.start" "$home"; }

# median min max of the numbers on stdin
stats() { sort -g | awk '{v[NR] = $1} END {m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
  printf "%.2f %.2f %.2f\n", m, v[1], v[NR]}'; }

# One start of TOOL in directory DIR of N files: "start_ms peak_kb", or for ls "run_ms".
run_tool() {
  local tool=$1 dir=$2 n=$3
  case $tool in nnn | mc | vifm) fresh_home ;; esac
  case $tool in
    quillmate)
      (cd "$dir" && QUILDATA=$cfg TERM=xterm-256color "$drive" --ready "All Mark Tog" --timeout 300 -- "$bin") ;;
    floor)
      (cd "$dir" && TERM=xterm-256color "$drive" --ready "names on screen" --timeout 300 -- "$floor") ;;
    ls)
      "$drive" --plain -- ls "$dir" ;;
    # Each file manager's mark is what its first screen shows once the
    # directory is listed: the cursor's place among the entries (the 20
    # subdirectories counted, and in vifm the parent), or mc's ".." row.
    nnn)
      (cd "$dir" && "${fm_env[@]}" "$drive" --ready "1/$((n + 20))" --timeout 300 -- nnn) ;;
    vifm)
      (cd "$dir" && "${fm_env[@]}" "$drive" --ready "1/$((n + 21))" --timeout 300 -- vifm . .) ;;
    mc)
      (cd "$dir" && "${fm_env[@]}" "$drive" --ready "UP--DIR" --timeout 300 -- mc -u) ;;
  esac | awk '$1 == "start_ms" || $1 == "run_ms" {t = $2} $1 == "peak_kb" {p = $2} END {print t, p}'
}

results=$work/results
: >"$results"
for share in $shares; do
  for n in $sizes; do
    if [[ -n "$keep" ]]; then
      d=$keep/a${share}_$n
    else
      d=$build/start-dirs/a${share}_$n
    fi
    [[ -f $d.made ]] || { rm -rf "$d" && make_dir "$d" "$n" "$share" && : >"$d.made"; }
    for tool in "${tools[@]}"; do : >"$work/$tool"; done
    for ((i = 0; i <= runs; i++)); do  # round 0 is the warm-up
      for tool in "${tools[@]}"; do
        read -r t p < <(run_tool "$tool" "$d" "$n")
        ((i == 0)) && continue
        [[ -n "$t" ]] && echo "$t ${p:-0}" >>"$work/$tool"
      done
    done
    for tool in "${tools[@]}"; do
      if [[ ! -s $work/$tool ]]; then
        echo "start $share $n $tool - - - -" | tee -a "$results"
        continue
      fi
      read -r m lo hi < <(cut -d' ' -f1 "$work/$tool" | stats)
      peak=$(cut -d' ' -f2 "$work/$tool" | stats | awk '{printf "%d", $1}')
      echo "start $share $n $tool $m $lo $hi $peak" | tee -a "$results"
    done
  done
  [[ -n "$keep" ]] || rm -rf "$build/start-dirs"
done

echo
echo "== start to the first complete screen, median of $runs (ms), peak memory at the largest size"
for share in $shares; do
  echo
  echo "names needing an 8.3 alias: $share%"
  printf '| %-10s |' tool
  for n in $sizes; do printf ' %14s |' "$n files"; done
  printf ' %12s |\n' "peak memory"
  for tool in "${tools[@]}"; do
    printf '| %-10s |' "$tool"
    for n in $sizes; do
      printf ' %14s |' "$(awk -v s="$share" -v n="$n" -v t="$tool" '$2 == s && $3 == n && $4 == t {print $5}' "$results")"
    done
    big=$(awk -v s="$share" -v n="${sizes##* }" -v t="$tool" '$2 == s && $3 == n && $4 == t {print $8}' "$results")
    [[ $tool == ls || -z "$big" || "$big" == - ]] && big="" || big="$((big / 1024)) MB"
    printf ' %12s |\n' "$big"
  done
  small_n=${sizes%% *} big_n=${sizes##* }
  if [[ $small_n != "$big_n" ]]; then
    read -r small_kb < <(awk -v s="$share" -v n="$small_n" '$2 == s && $3 == n && $4 == "quillmate" {print $8}' "$results")
    read -r big_kb < <(awk -v s="$share" -v n="$big_n" '$2 == s && $3 == n && $4 == "quillmate" {print $8}' "$results")
    awk -v a="$big_kb" -v b="$small_kb" -v n="$big_n" -v m="$small_n" -v s="$share" \
      'BEGIN {printf "memory %s: %.0f bytes an entry (peak, %s to %s files)\n", s, (a - b) * 1024 / (n - m), m, n}'
  fi
done
