#!/bin/sh
# How often the program wakes up while the user does nothing, beside less: the
# context switches (voluntary and not, from /proc) of each process over 10 s
# idle in an 80 x 25 tmux pane, on the file list, in the viewer, and in less
# showing the same file. A process that blocks on input wakes 0 times.
# Usage: bench/idle_wakeups.sh [path/to/quillmate] [seconds]
set -eu
export LESSHISTFILE=-  # less keeps no search history in the user's home

BIN=$(realpath "${1:-build/quillmate}")
SECONDS_IDLE=${2:-10}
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
awk 'BEGIN { for (i = 1; i <= 400; i++) printf "%04d a line of the file to view\n", i }' \
  > "$work/root/AAVIEW.TXT"

screen_has() { tmux -S "$sock" capture-pane -t b -p | grep -q "$1"; }
wait_for() { until screen_has "$1"; do sleep 0.05; done; }
# Context switches of process $1 so far.
switches() {
  awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { n += $2 } END { print n }' "/proc/$1/status"
}
# Wake-ups of process $1 over the idle time.
idle_wakeups() {
  a=$(switches "$1")
  sleep "$SECONDS_IDLE"
  b=$(switches "$1")
  echo $((b - a))
}

tmux -S "$sock" -f /dev/null new-session -d -x 80 -y 25 -s b "sh"
tmux -S "$sock" send-keys -t b \
  "cd '$work/root' && QUILDATA='$work' sh -c 'echo \$\$ > $work/pid; exec \"$BIN\"'" Enter
wait_for "Press a key"
pid=$(cat "$work/pid")
tmux -S "$sock" send-keys -t b Space
wait_for "AAVIEW"
sleep 0.5
list=$(idle_wakeups "$pid")
tmux -S "$sock" send-keys -t b Home Down Down v v  # past . and .., View, view file
wait_for "0003 a line"
sleep 0.5
viewer=$(idle_wakeups "$pid")
tmux -S "$sock" send-keys -t b Escape
sleep 0.3
tmux -S "$sock" send-keys -t b Escape
wait_for "Quit Quillmate?"
tmux -S "$sock" send-keys -t b y
sleep 0.5

echo "idle wake-ups in ${SECONDS_IDLE} s, file list:   $list"
echo "idle wake-ups in ${SECONDS_IDLE} s, viewer:      $viewer"
command -v less >/dev/null || { echo "less is not installed: no comparison"; exit 0; }
tmux -S "$sock" send-keys -t b \
  "clear; LESS= LESSOPEN= sh -c 'echo \$\$ > $work/pid; exec less \"$work/root/AAVIEW.TXT\"'" Enter
wait_for "0003 a line"
sleep 0.5
less_idle=$(idle_wakeups "$(cat "$work/pid")")
tmux -S "$sock" send-keys -t b q
echo "idle wake-ups in ${SECONDS_IDLE} s, less:        $less_idle"
