#!/usr/bin/env bash
# The real binary in tmux at 80 x 25: two marked files are copied into a
# subdirectory through the File menu, and the copies are checked on disk.
# Exit 0 pass, 77 skip, anything else fail.
set -euo pipefail

if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIP: tmux is not installed"
  exit 77
fi

here=$(cd "$(dirname "$0")/../.." && pwd)
bin=${QUIL_BINARY:-}
if [[ -z "$bin" ]]; then
  for candidate in "$here/build/test/quillmate" "$here/build/release/quillmate" \
                   $(ls -t "$here"/build*/quillmate 2>/dev/null); do
    if [[ -x "$candidate" ]]; then bin=$candidate; break; fi
  done
fi
if [[ -z "$bin" || ! -x "$bin" ]]; then
  echo "FAIL: no quillmate binary (build it, or set QUIL_BINARY)"
  exit 1
fi

# A work directory whose name is already an 8.3 name, so it can be typed as is.
work=""
for _ in 1 2 3 4 5 6 7 8; do
  name="qm$(printf '%06d' $(( (RANDOM * 32768 + RANDOM) % 1000000 )))"
  if mkdir "/tmp/$name" 2>/dev/null; then work="/tmp/$name"; break; fi
done
[[ -n "$work" ]] || { echo "FAIL: cannot make a work directory"; exit 1; }
cfg=$(mktemp -d)
sock="quil-copy-$$"
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  rm -rf "$work" "$cfg"
}
trap cleanup EXIT

mkdir "$work/SUB"
printf 'alpha\n' >"$work/A.TXT"
printf 'bravo\n' >"$work/B.TXT"
printf 'charlie\n' >"$work/C.TXT"

screen() { tmux -L "$sock" capture-pane -p -t qm; }
wait_for() {  # wait_for TEXT: up to 10 s for TEXT on the screen
  for _ in $(seq 1 200); do
    if screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.05
  done
  echo "FAIL: '$1' never showed; the screen was:"
  screen
  exit 1
}
send() { tmux -L "$sock" send-keys -t qm "$@"; }

tmux -L "$sock" new-session -d -s qm -x 80 -y 25 -c "$work" \
  "env QUILDATA='$cfg' TERM=xterm-256color '$bin'"
wait_for "Press a key"
send Space
wait_for "PATH:"
wait_for "C.TXT"

# Entries: "." and ".." (the work directory is not a drive root), SUB, A.TXT,
# B.TXT, C.TXT. Mark A.TXT and C.TXT.
send Down Down Down Space Down Down Space
send f
wait_for "mark files"
send c
wait_for "Enter path to copy to:"
send -l "\\tmp\\$(basename "$work")\\SUB"
send Enter

for _ in $(seq 1 200); do
  if [[ -f "$work/SUB/A.TXT" && -f "$work/SUB/C.TXT" ]] && ! screen | grep -qF "Copying to:"; then
    break
  fi
  sleep 0.05
done
fail=0
[[ "$(cat "$work/SUB/A.TXT" 2>/dev/null)" == "alpha" ]] || { echo "FAIL: SUB/A.TXT"; fail=1; }
[[ "$(cat "$work/SUB/C.TXT" 2>/dev/null)" == "charlie" ]] || { echo "FAIL: SUB/C.TXT"; fail=1; }
[[ ! -e "$work/SUB/B.TXT" ]] || { echo "FAIL: B.TXT was not marked but was copied"; fail=1; }
[[ "$(cat "$work/A.TXT")" == "alpha" ]] || { echo "FAIL: the source A.TXT changed"; fail=1; }
if (( fail )); then screen; exit 1; fi

send Escape
wait_for "Quit Quillmate?"
send y
for _ in $(seq 1 100); do
  tmux -L "$sock" has-session -t qm 2>/dev/null || break
  sleep 0.05
done
if tmux -L "$sock" has-session -t qm 2>/dev/null; then
  echo "FAIL: the program did not quit"
  exit 1
fi
echo "PASS: two marked files copied into a subdirectory"
