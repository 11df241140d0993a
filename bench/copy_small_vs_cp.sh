#!/usr/bin/env bash
# Copying one page of small files: the File menu's copy of 112 marked files by
# the real binary (in tmux, 80 x 25) against `cp` of the same files, on the same
# disk, interleaved, warm caches. The program is timed from the Enter at the
# destination prompt to the last file complete on disk; cp from its start to
# its exit. Goal: the program within 1.5x cp's time.
#   bench/copy_small_vs_cp.sh [runs] [bytes-per-file]
# Prints one line of figures (medians, min and max, in ms) and the ratio.
set -euo pipefail

runs=${1:-11}
file_bytes=${2:-2000}
files=112  # one page of a subdirectory: 114 slots less "." and ".."
here=$(cd "$(dirname "$0")/.." && pwd)
prefix=qs
source "$here/bench/copy_setup.sh"

# Long lower-case names, as Linux directories hold them: each copy keeps its name.
mkdir "$work/SRC" "$work/DST" "$work/CPD"
for ((i = 1; i <= files; ++i)); do
  head -c "$file_bytes" /dev/urandom >"$work/SRC/small-file-$(printf '%03d' "$i").txt"
done
cat "$work"/SRC/* >/dev/null
dest_dos=$(printf '%s' "$work/DST" | tr / '\\')

wait_for() {
  for _ in $(seq 1 500); do
    if screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.02
  done
  echo "'$1' never showed" >&2; screen >&2; exit 1
}

settle() {
  rm -rf "$work/DST" "$work/CPD"
  mkdir "$work/DST" "$work/CPD"
  sync
  sleep 0.2
}

# Runs a command, then waits until `dir` holds `files` complete visible files
# (a copy appears under its name only when complete); prints the milliseconds.
time_until_complete() {
  local dir=$1
  shift
  python3 - "$dir" "$files" "$file_bytes" "$@" <<'PY'
import os, subprocess, sys, time
path, count, size, cmd = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4:]
def complete():
    n = 0
    with os.scandir(path) as it:
        for e in it:
            if not e.name.startswith('.') and e.stat().st_size == size:
                n += 1
    return n >= count
t0 = time.perf_counter()
subprocess.run(cmd, check=True)
while not complete():
    time.sleep(0.0002)
print(f"{(time.perf_counter() - t0) * 1000:.2f}")
PY
}

program_copy() {
  settle
  tmux -L "$sock" new-session -d -s qm -x 80 -y 25 -c "$work/SRC" \
    "env QUILDATA='$cfg' TERM=xterm-256color '$bin'"
  wait_for "Press a key"
  send Space
  wait_for "[~Page Dn~]"
  send Tab
  sleep 0.2
  send f
  wait_for "mark files"
  send c
  wait_for "Enter path to copy to:"
  send -l "$dest_dos"
  sleep 0.1
  time_until_complete "$work/DST" tmux -L "$sock" send-keys -t qm Enter
  tmux -L "$sock" kill-server 2>/dev/null || true
}

cp_copy() {
  settle
  time_until_complete "$work/CPD" sh -c 'exec cp "$0"/* "$1"/' "$work/SRC" "$work/CPD"
}

# Median, minimum and maximum of the arguments.
stats() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)], v[1], v[NR]}'; }

cp_times=() prog_times=()
for ((i = 0; i < runs; ++i)); do
  cp_times+=("$(cp_copy)")
  prog_times+=("$(program_copy)")
done
read -r cp_med cp_min cp_max < <(stats "${cp_times[@]}")
read -r q_med q_min q_max < <(stats "${prog_times[@]}")
ratio=$(awk -v p="$q_med" -v c="$cp_med" 'BEGIN {printf "%.2f", p / c}')
verdict=$(awk -v r="$ratio" 'BEGIN {print (r <= 1.5 ? "goal met" : "goal NOT met")}')
printf 'copy %d files of %d bytes, median of %d: quillmate %s ms (%s-%s), cp %s ms (%s-%s), ratio %s (goal <= 1.5, %s)\n' \
  "$files" "$file_bytes" "$runs" "$q_med" "$q_min" "$q_max" "$cp_med" "$cp_min" "$cp_max" "$ratio" "$verdict"
