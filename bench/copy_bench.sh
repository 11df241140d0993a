#!/usr/bin/env bash
# Copy throughput: one 1 GiB file copied by the File menu of the real binary
# (in tmux) against `cp` on the same disk, both with the source in the page
# cache. Goal: the program's copy within 10% of cp's time.
#   bench/copy_bench.sh [size-in-MiB] [runs]
set -euo pipefail

size_mib=${1:-1024}
runs=${2:-3}
here=$(cd "$(dirname "$0")/.." && pwd)
prefix=qb
source "$here/bench/copy_setup.sh"

mkdir "$work/SUB"
echo "writing a ${size_mib} MiB source in $work ..."
head -c "$((size_mib * 1024 * 1024))" /dev/urandom >"$work/BIG.BIN"
bytes=$(stat -c %s "$work/BIG.BIN")
cat "$work/BIG.BIN" >/dev/null

now() { date +%s.%N; }
wait_for() {
  for _ in $(seq 1 400); do
    if screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.02
  done
  echo "'$1' never showed"; screen; exit 1
}

wait_gone() {
  for _ in $(seq 1 400); do
    if ! screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.02
  done
  echo "'$1' never went"; screen; exit 1
}

# Both tools start from the same state: no output of an earlier run on disk or
# in the page cache waiting to be written back.
settle() {
  rm -f "$work/SUB/BIG.BIN" "$work/SUB/CP.BIN"
  sync
  sleep 1
}

# Runs a command and waits until `file` has `bytes` bytes; prints the seconds.
# One process polls the size, so the waiting costs the copy nothing.
time_until_complete() {
  local file=$1
  shift
  python3 - "$file" "$bytes" "$@" <<'PY'
import os, subprocess, sys, time
path, size, cmd = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
t0 = time.perf_counter()
subprocess.run(cmd, check=True)
while True:
    try:
        if os.stat(path).st_size == size:
            break
    except FileNotFoundError:
        pass
    time.sleep(0.001)
print(f"{time.perf_counter() - t0:.3f}")
PY
}

# Seconds for one copy by the program: from Enter at the destination prompt to
# the complete destination on disk.
program_copy() {
  settle
  tmux -S "$sock" new-session -d -s qm -x 80 -y 25 -c "$work" \
    "env QUILDATA='$cfg' TERM=xterm-256color '$bin'"
  wait_for "Press a key"
  send Space
  wait_for "BIG.BIN"
  send Down Down Down Space f
  wait_for "mark files"
  send c
  wait_for "Enter path to copy to:"
  send -l "$(printf '%s' "$work/SUB" | tr / '\\')"
  time_until_complete "$work/SUB/BIG.BIN" tmux -S "$sock" send-keys -t qm Enter
  wait_gone "Copying to:"
  tmux -S "$sock" kill-server 2>/dev/null || true
}

cp_copy() {
  settle
  time_until_complete "$work/SUB/CP.BIN" cp "$work/BIG.BIN" "$work/SUB/CP.BIN"
}

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

cp_times=() prog_times=()
for ((i = 0; i < runs; ++i)); do
  cp_times+=("$(cp_copy)")
  prog_times+=("$(program_copy)")
done
cp_med=$(median "${cp_times[@]}")
prog_med=$(median "${prog_times[@]}")
mib_s() { awk -v m="$size_mib" -v t="$1" 'BEGIN {print m / t}'; }
printf 'cp        %s s  (%.0f MiB/s)  runs: %s\n' "$cp_med" "$(mib_s "$cp_med")" "${cp_times[*]}"
printf 'quillmate %s s  (%.0f MiB/s)  runs: %s\n' "$prog_med" "$(mib_s "$prog_med")" "${prog_times[*]}"
ratio=$(awk -v p="$prog_med" -v c="$cp_med" 'BEGIN {print p / c}')
printf 'ratio     %.3f (goal: at most 1.10)\n' "$ratio"
if awk -v r="$ratio" 'BEGIN {exit !(r <= 1.10)}'; then echo "goal met"; else echo "goal NOT met"; fi
