#!/usr/bin/env bash
# A colour and a printer code changed in one run are in the settings file after
# Quit and are still there in the next run. Then, with QUILDATA unset, a print
# mode set in one run is kept in the user's settings directory for the next.
#
# Usage: settings_persist_test.sh [path/to/quillmate]   (or QUILLMATE=path, QUIL_BINARY=path)
# Exit 0 pass, 77 skip (no tmux), anything else fail.
set -u

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
bin=${1:-${QUILLMATE:-${QUIL_BINARY:-}}}
if [ -z "$bin" ]; then
  for b in "$repo/build/test/quillmate" "$repo/build/release/quillmate" "$repo/build/quillmate"; do
    if [ -x "$b" ]; then bin=$b; break; fi
  done
fi
if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIP: tmux is not installed"
  exit 77
fi
if [ -z "$bin" ] || [ ! -x "$bin" ]; then
  echo "FAIL: no quillmate binary (build it, or pass its path)"
  exit 1
fi
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")

# A short directory name keeps to 8.3, so the DOS path below names it as it is.
dir=$(mktemp -d /tmp/qsXXXXXX)
# The tmux server's socket, apart from the directory the program lists.
sock_dir=$(mktemp -d)
sock="$sock_dir/tmux"
session=persist
cleanup() {
  tmux -S "$sock" kill-server >/dev/null 2>&1
  rm -rf "$dir" "$sock_dir"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- screen:"
  tmux -S "$sock" capture-pane -p -t "$session" 2>/dev/null
  exit 1
}

# Waits until the screen shows the text (a fixed string).
wait_for() {
  for _ in $(seq 1 100); do
    if tmux -S "$sock" capture-pane -p -t "$session" 2>/dev/null | grep -qF -- "$1"; then
      return 0
    fi
    sleep 0.1
  done
  fail "waited for \"$1\""
}

keys() {
  tmux -S "$sock" send-keys -t "$session" "$@"
  sleep 0.2  # a lone Esc is told from Alt by a pause
}

# start [command]: the program in the pane, by default with QUILDATA naming $dir.
start() {
  tmux -S "$sock" new-session -d -s "$session" -x 80 -y 25 \
    "${1:-cd '$dir' && env -u NO_COLOR QUILDATA='C:${dir//\//\\}' '$bin'}"
  wait_for "Press a key"  # the title screen (pause_at_title is on by default)
  keys x
  wait_for "PATH:"
}

quit() {
  keys Escape
  wait_for "Quit Quillmate?"
  keys Y
  for _ in $(seq 1 100); do
    tmux -S "$sock" has-session -t "$session" 2>/dev/null || return 0
    sleep 0.1
  done
  fail "the program did not end after Quit"
}

byte() { od -An -tu1 -j "$1" -N 1 "$dir/quil6.dat" | tr -d ' '; }
bytes() { od -An -tu1 -j "$1" -N "$2" "$dir/quil6.dat" | tr -s ' ' | sed 's/^ //;s/ $//'; }

check_file() {
  [ -f "$dir/quil6.dat" ] || fail "no settings file after Quit ($1)"
  size=$(stat -c %s "$dir/quil6.dat")
  [ "$size" = 316 ] || fail "settings file is $size bytes ($1)"
  [ "$(byte 0)" = 17 ] || fail "color_normal is $(byte 0), not 17 ($1)"
  [ "$(bytes 96 3)" = "27 64 255" ] || fail "init code is '$(bytes 96 3)' ($1)"
}

# First run: NORMAL becomes attribute 11h (one right, one down in the grid), the
# init code becomes 27 64.
start
keys M-c
wait_for "Pick one of these to change colors"
keys Right
keys Down
keys Enter
keys Escape
wait_for "PATH:"
keys S
wait_for "[S]ettings"
keys S
wait_for "DEFAULT SETTINGS"
keys S
wait_for "PRESS HIGHLIGHTED LETTER"
keys I
wait_for "Enter code #"
keys 2 7 Enter
keys 6 4 Enter
keys Enter
keys Escape
keys Escape
keys Escape
wait_for "PATH:"
quit
check_file "first run"

# Second run: the editor lists the code, and the file written at its Quit
# (from the record in memory) still holds both.
start
keys S
wait_for "[S]ettings"
keys S
wait_for "DEFAULT SETTINGS"
keys S
wait_for "PRESS HIGHLIGHTED LETTER"
row=$(tmux -S "$sock" capture-pane -p -t "$session" | sed -n 11p)
case "$row" in
  *" 27  64"*) ;;
  *) fail "the init code is not listed after the restart: '$row'" ;;
esac
keys Escape
keys Escape
keys Escape
wait_for "PATH:"
quit
check_file "second run"

# QUILDATA unset: the settings go to $XDG_CONFIG_HOME/quillmate, made for the
# user alone, and nothing is left in the start directory.
mkdir -p "$dir/start" "$dir/home"
unset_run="cd '$dir/start' && env -u NO_COLOR -u QUILDATA HOME='$dir/home' \
XDG_CONFIG_HOME='$dir/xdg' '$bin'"
start "$unset_run"
keys 2
wait_for "Pmode: II "
quit
xdg_file="$dir/xdg/quillmate/quil6.dat"
[ "$(stat -c %s "$xdg_file" 2>/dev/null)" = 316 ] || fail "no 316-byte $xdg_file"
[ "$(od -An -tu1 -j 6 -N 1 "$xdg_file" | tr -d ' ')" = 2 ] || fail "print_mode is not 2 in $xdg_file"
[ "$(stat -c %a "$dir/xdg/quillmate")" = 700 ] || fail "the settings directory is not mode 700"
[ -z "$(ls -A "$dir/start")" ] || fail "files left in the start directory: $(ls -A "$dir/start")"
start "$unset_run"
wait_for "Pmode: II "
quit
echo "PASS: settings_persist"
