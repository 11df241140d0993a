#!/usr/bin/env bash
# Finding a text that occurs once near the end of a big file, end to end: the
# viewer on a pseudo-terminal of its own at 80 x 25 (bench/drive/pty_drive.cpp),
# `/TEXT` typed and timed from Enter to the last byte of the screen that shows
# the match; `grep -c TEXT FILE` as a whole process; `/TEXT` typed into `less
# FILE` on a pseudo-terminal the same way. Three files: prose, the same prose as
# one line, and lines that all hold nearly the text (the wanted line differs at
# its end). Caches are warm (each file is read once first); the tools take
# turns within each round. Then the file list: a name found among 1,000,000
# entries, from Enter to the page that shows it.
# Usage: bench/find_vs_grep_less.sh BUILD_DIR  (a Release build with QUIL_BENCH=ON)
# A less that has not answered after LESS_TIMEOUT seconds counts as that long
# (shown with ">"): on one long line it takes minutes even for 64 MiB.
# Environment: FIND_MB (1024), RUNS (5), LESS_RUNS (3), LESS_TIMEOUT (120), LIST_FILES (1000000),
# WORK (where the files go; BUILD_DIR/find-bench by default, removed at the end).
set -euo pipefail
export LESSHISTFILE=-  # less keeps no search history in the user's home

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:?usage: $0 BUILD_DIR}")
bin=$build/quillmate
drive=$build/bench/quil_pty_drive
[[ -x "$bin" && -x "$drive" ]] || { echo "no binaries in $build" >&2; exit 1; }
mb=${FIND_MB:-1024}
runs=${RUNS:-5}
less_runs=${LESS_RUNS:-3}
less_timeout=${LESS_TIMEOUT:-120}
list_files=${LIST_FILES:-1000000}
work=${WORK:-$build/find-bench}
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
source "$here/bench/quiet_settings.sh"
source "$here/bench/text_samples.sh"
cfg=$work/cfg
make_quiet_settings "$drive" "$bin" "$cfg"
mkdir -p "$work/s"
make_samples "$work/s"

stats() { sort -g | awk '{v[NR] = $1} END {m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
  printf "%.1f %.1f %.1f\n", m, v[1], v[NR]}'; }
ms() { awk -v k="$1" '$1 == k {print $2}'; }

bytes=$((mb * 1024 * 1024))
# $1: directory; stdin: endless text; $2: the wanted text, put 1000 bytes before the end.
make_big() {
  mkdir -p "$1"
  { head -c $((bytes - 1000)); printf '%s' "$2"; head -c $((1000 - ${#2})); } >"$1/BIG.TXT"
}
repeat() { while :; do cat "$1" || return; done 2>/dev/null; }
make_big "$work/prose" " QUILLFOUND " < <(repeat "$work/s/prose.1")
make_big "$work/line" " QUILLFOUND " < <(repeat "$work/s/prose.1" | tr '\n' ' ')
make_big "$work/near" $'\n2026-12-31 12:00:00 ERROR code 4711 here\n' \
  < <(seq -f '2026-12-31 12:00:00 ERROR code 4711 at step %.0f' 1 100000000)
declare -A text=([prose]=QUILLFOUND [line]=QUILLFOUND [near]="ERROR code 4711 here")
declare -A title=([prose]="prose" [line]="one line" [near]="every line nearly matches")

# The viewer: the file list of the directory (., .., BIG.TXT), V V, /TEXT, Enter.
ours() {
  (cd "$work/$1" && QUILDATA=$cfg TERM=xterm-256color "$drive" --ready "All Mark Tog" \
    --timeout 600 --keys '\e[B' --keys '\e[B' --keys V --keys V --keys "/${text[$1]}" \
    --go '\r' --expect "${text[$1]}" -- "$bin")
}
theirs() {
  local t
  t=$(cd "$work/$1" && TERM=xterm-256color LESSHISTFILE=- "$drive" --ready BIG.TXT \
    --timeout "$less_timeout" --keys "/${text[$1]}" --go '\r' --expect "${text[$1]}" \
    -- less BIG.TXT 2>/dev/null | ms go_ms) || true
  echo "${t:-$((less_timeout * 1000))}"
}

echo "== find near the end of $mb MiB, key to screen (median, min-max, ms; $runs runs, less $less_runs)"
printf '%-26s %9s %-15s %9s %-15s %9s %-17s %7s %7s %8s\n' file quillmate min-max "grep -c" \
  min-max less min-max "/grep" "less/" "peak KB"
for f in prose line near; do
  cat "$work/$f/BIG.TXT" >/dev/null  # warm
  : >"$work/q" && : >"$work/g" && : >"$work/l" && : >"$work/p"
  for ((i = 0; i <= runs; i++)); do  # run 0 is the warm-up
    out=$(ours "$f")
    g=$("$drive" --plain -- grep -c "${text[$f]}" "$work/$f/BIG.TXT" | ms run_ms)
    if ((i > 0 && i <= less_runs)); then theirs "$f" >>"$work/l"; fi
    ((i == 0)) && continue
    echo "$out" | ms go_ms >>"$work/q"
    echo "$out" | ms peak_kb >>"$work/p"
    echo "$g" >>"$work/g"
  done
  read -r qm qmin qmax < <(stats <"$work/q")
  read -r gm gmin gmax < <(stats <"$work/g")
  read -r lm lmin lmax < <(stats <"$work/l")
  peak=$(stats <"$work/p" | cut -d' ' -f1)
  [[ ${lmin%.*} -ge $((less_timeout * 1000)) ]] && lm=">$lm"
  printf '%-26s %9s %-15s %9s %-15s %9s %-17s %6.2fx %6.0fx %8s\n' "${title[$f]}" "$qm" "($qmin-$qmax)" \
    "$gm" "($gmin-$gmax)" "$lm" "($lmin-$lmax)" "$(awk -v a="$qm" -v b="$gm" 'BEGIN {print a / b}')" \
    "$(awk -v a="${lm#>}" -v b="$qm" 'BEGIN {print a / b}')" "$peak"
  rm -f "$work/$f/BIG.TXT"
done

# The file list: names in random order, one in ten a long name (an alias), and
# QFOUND.TXT, which sorts after them all: its page is the last.
d=$work/list
mkdir -p "$d"
(cd "$d" && awk -v n="$list_files" 'BEGIN { for (i = 0; i < n; i++) {
    h = (i * 2654435761) % 4294967296;
    if (i % 10) printf "%08x.txt\n", h; else printf "report %d final.text\n", i } }' |
  xargs -d '\n' touch && touch qfound.txt)
touch -d '1 hour ago' "$d"
: >"$work/q"
for ((i = 0; i <= runs; i++)); do
  out=$(cd "$d" && QUILDATA=$cfg TERM=xterm-256color "$drive" --ready "All Mark Tog" --timeout 300 \
    --keys /qfound --go '\r' --expect QFOUND.TXT -- "$bin")
  ((i == 0)) && continue
  echo "$out" | ms go_ms >>"$work/q"
done
read -r qm qmin qmax < <(stats <"$work/q")
echo "== file list: / Enter to the page with the name, $list_files entries: $qm ms ($qmin-$qmax)"
