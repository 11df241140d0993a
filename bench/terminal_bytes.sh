#!/bin/sh
# What the terminal front end costs on a real terminal (tmux, 80 x 25): the
# time from start to the first full screen, and the bytes written for a full
# repaint, a cursor-bar move and a mouse-pointer move (two cells); then the
# bytes of a one-line scroll (the Down key) in the viewer beside less scrolling
# the same file with the same key, on a terminal type with back-colour erase
# (xterm-256color) and one without (screen).
# Usage: bench/terminal_bytes.sh [path/to/quillmate]
set -eu
export LESSHISTFILE=-  # less keeps no search history in the user's home

BIN=$(realpath "${1:-build/quillmate}")
command -v tmux >/dev/null || { echo "tmux is needed" >&2; exit 2; }
[ -x "$BIN" ] || { echo "no binary at $BIN" >&2; exit 2; }

work=$(mktemp -d)
sock="$work/tmux.sock"  # the tmux server's socket, removed with work
cleanup() {
  tmux -S "$sock" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

mkdir -p "$work/root"
i=1
while [ $i -le 60 ]; do
  printf 'line %s\n' $i > "$work/root/FILE$i.TXT"
  i=$((i + 1))
done
# The file both viewers scroll: numbered lines of different lengths.
awk 'BEGIN { for (i = 1; i <= 400; i++) {
  s = sprintf("%04d the quick brown fox jumps over the lazy dog", i)
  print substr(s " " s, 1, 20 + (i * 7) % 58) } }' > "$work/root/AAVIEW.TXT"
: > "$work/bytes"

now_ms() { date +%s%3N; }
size() { wc -c < "$work/bytes" | tr -d ' '; }
# Waits until nothing more has been written for 300 ms.
quiet() {
  last=-1
  while :; do
    s=$(size)
    [ "$s" = "$last" ] && return
    last=$s
    sleep 0.3
  done
}
screen_has() { tmux -S "$sock" capture-pane -t b -p | grep -q "$1"; }

tmux -S "$sock" -f /dev/null new-session -d -x 80 -y 25 -s b "sh"
tmux -S "$sock" pipe-pane -t b -o "cat >> '$work/bytes'"
sleep 0.3
quiet
tmux -S "$sock" send-keys -t b "cd '$work/root' && QUILDATA= '$BIN'" Enter
start=$(now_ms)
until screen_has "Press a key"; do sleep 0.005; done
startup=$(( $(now_ms) - start ))
quiet

before=$(size)
tmux -S "$sock" send-keys -t b Enter
until screen_has "FILE1"; do sleep 0.01; done
quiet
full=$(( $(size) - before ))

before=$(size)
tmux -S "$sock" send-keys -t b Down
quiet
bar=$(( $(size) - before ))

before=$(size)
tmux -S "$sock" send-keys -t b -l "$(printf '\033[<35;40;20M')"
quiet
pointer=$(( $(size) - before ))

tmux -S "$sock" send-keys -t b Escape
sleep 0.3
tmux -S "$sock" send-keys -t b y
sleep 0.3

# Bytes written for one Down, from a quiet pane until it is quiet again.
down_bytes() {
  local before
  quiet
  before=$(size)
  tmux -S "$sock" send-keys -t b Down
  until screen_has "0025 the quick"; do sleep 0.01; done
  quiet
  echo $(( $(size) - before ))
}

# Bytes of one Down in the viewer, then in less, with TERM set to $1; the pane
# goes back to its shell in between. Prints "viewer less".
scroll_bytes() {
  tmux -S "$sock" send-keys -t b "clear; cd '$work/root' && TERM=$1 QUILDATA='$work' '$BIN'" Enter
  until screen_has "Press a key"; do sleep 0.01; done
  tmux -S "$sock" send-keys -t b Space
  until screen_has "FILE1"; do sleep 0.01; done
  tmux -S "$sock" send-keys -t b Home Down Down v v  # past . and .., View, view file
  until screen_has "0003 the quick"; do sleep 0.01; done
  viewer=$(down_bytes)
  tmux -S "$sock" send-keys -t b Escape
  quiet
  tmux -S "$sock" send-keys -t b Escape
  until screen_has "Quit Quillmate?"; do sleep 0.01; done
  tmux -S "$sock" send-keys -t b y
  while screen_has "PATH:"; do sleep 0.01; done
  quiet
  tmux -S "$sock" send-keys -t b "clear; TERM=$1 LESS= LESSOPEN= less '$work/root/AAVIEW.TXT'" Enter
  until screen_has "0003 the quick"; do sleep 0.01; done
  echo "$viewer $(down_bytes)"
  tmux -S "$sock" send-keys -t b q
  while screen_has "0025 the quick"; do sleep 0.01; done
  quiet
}

echo "start-up to the first full screen:   ${startup} ms (polled, +-10 ms)"
echo "full repaint (title to file list):   ${full} bytes"
echo "cursor bar moves one slot:           ${bar} bytes"
echo "mouse pointer moves (two cells):     ${pointer} bytes"
command -v less >/dev/null || { echo "less is not installed: no scroll comparison"; exit 0; }
for term in xterm-256color screen; do
  set -- $(scroll_bytes "$term")
  awk -v t="$term" -v a="$1" -v b="$2" 'BEGIN {
    printf "one-line scroll, TERM=%-15s viewer %d bytes, less %d bytes: %.2fx\n", t, a, b, a / b }'
done
