#!/usr/bin/env bash
# The real binary in an 80x25 tmux pane: the title screen comes up, a key leads
# on, Esc and Y quit, and a 316-byte settings file is left in QUILDATA.
# Exit 0 pass, 77 skip (the last line says why), anything else fails.
set -uo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BIN="$(realpath -m "${QUIL_BINARY:-$ROOT/build/test/quillmate}")"

command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed"; exit 77; }
[ -x "$BIN" ] || { echo "no binary at $BIN (build first)"; exit 77; }

WORK="$(mktemp -d)"
SOCK="quil_e2e_$$"
cleanup() {
  tmux -L "$SOCK" kill-server >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- screen:"
  tmux -L "$SOCK" capture-pane -p -t quil 2>/dev/null || true
  exit 1
}

# Polls the pane for a text, up to about 10 seconds.
wait_for() {
  local i
  for i in $(seq 1 100); do
    tmux -L "$SOCK" capture-pane -p -t quil 2>/dev/null | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}

# Start in the temp directory; the exit code lands in a file once it ends.
tmux -L "$SOCK" -f /dev/null new-session -d -s quil -x 80 -y 25 \
  "cd '$WORK' && QUILDATA='$WORK' '$BIN'; echo \$? > '$WORK/exit_code'; sleep 30" ||
  { echo "tmux could not start a session"; exit 77; }

wait_for "Press a key" || fail "no title screen"
tmux -L "$SOCK" send-keys -t quil Space
wait_for "Quit" || fail "no menu bar after the title"
tmux -L "$SOCK" send-keys -t quil Escape
wait_for "Quit Quillmate?" || fail "Esc did not open the Quit menu"
tmux -L "$SOCK" send-keys -t quil y

for i in $(seq 1 100); do
  [ -s "$WORK/exit_code" ] && break
  sleep 0.1
done
[ -s "$WORK/exit_code" ] || fail "the program did not end after Y"
code="$(cat "$WORK/exit_code")"
[ "$code" = "0" ] || fail "exit code $code"

file="$(find "$WORK" -maxdepth 1 \( -iname quil6.dat -o -iname quil6.mon \) | head -n 1)"
[ -n "$file" ] || fail "no settings file in $WORK"
size=$(stat -c %s "$file")
[ "$size" = "316" ] || fail "settings file is $size bytes, not 316"
echo "ok"
