#!/usr/bin/env bash
# The real binary in an 80x25 tmux pane, started in a fixture directory: the
# file list shows its directory first, its files by their 8.3 names (a long
# name by its alias), no hidden file, and the path line ends in the directory.
# Exit 0 pass, 77 skip (the last line says why), anything else fails.
set -uo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BIN="${QUIL_BINARY:-$ROOT/build/test/quillmate}"

command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed"; exit 77; }
[ -x "$BIN" ] || { echo "no binary at $BIN (build first)"; exit 77; }

WORK="$(mktemp -d)"
SOCK="quil_home_$$"
cleanup() {
  tmux -L "$SOCK" kill-server >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap cleanup EXIT

FIX="$WORK/fixture"
mkdir -p "$FIX/docs" "$WORK/cfg"
printf 'first\n' >"$FIX/alpha.txt"
printf 'second\n' >"$FIX/Beta.doc"
printf 'third\n' >"$FIX/a long name.text"
printf 'hidden\n' >"$FIX/.secret"

screen() { tmux -L "$SOCK" capture-pane -p -t quil 2>/dev/null; }
fail() {
  echo "FAIL: $*"
  echo "--- screen:"
  screen || true
  exit 1
}
# Polls the pane for a text, up to about 10 seconds.
wait_for() {
  local i
  for i in $(seq 1 100); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}

tmux -L "$SOCK" -f /dev/null new-session -d -s quil -x 80 -y 25 \
  "cd '$FIX' && QUILDATA='$WORK/cfg' '$BIN'; sleep 30" ||
  { echo "tmux could not start a session"; exit 77; }

# Without a settings file the title screen comes first.
wait_for "Press a key" || fail "no title screen"
tmux -L "$SOCK" send-keys -t quil Space
wait_for "ALPHA.TXT" || fail "the file list does not show ALPHA.TXT"

shot="$(screen)"
for name in DOCS ALPHA.TXT BETA.DOC A_LONG~1.TEX; do
  printf '%s\n' "$shot" | grep -qF -- "$name" || fail "$name is not listed"
done
printf '%s\n' "$shot" | grep -qi -- "secret" && fail "a hidden file is listed"
# Directories come first: ".", ".." and DOCS on the list's first rows (5 to 7).
printf '%s\n' "$shot" | sed -n 8p | grep -qF DOCS || fail "DOCS is not the first entry after . and .."
printf '%s\n' "$shot" | sed -n 1p | grep -qF 'FIXTURE' || fail "the path line does not end in FIXTURE"

tmux -L "$SOCK" send-keys -t quil Escape
wait_for "Quit Quillmate?" || fail "Esc did not open the Quit menu"
tmux -L "$SOCK" send-keys -t quil y
echo "ok"
