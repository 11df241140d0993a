#!/bin/sh
# The viewer against `less` on the same 1 GB text file, both driven the same
# way in tmux at 80 x 25: the time from sending a key to the screen that shows
# its result (End, then PgDn and PgUp), and the bytes the viewer writes to the
# terminal for a one-line move. Times are polled through capture-pane, so they
# carry a few milliseconds of tmux overhead on both sides.
# Usage: bench/viewer_vs_less.sh [path/to/quillmate]   (VIEW_MB=1024 sets the size)
set -eu
export LESSHISTFILE=-  # less keeps no search history in the user's home

BIN=$(realpath "${1:-build/quillmate}")
MB=${VIEW_MB:-1024}
command -v tmux >/dev/null || { echo "tmux is needed" >&2; exit 2; }
[ -x "$BIN" ] || { echo "no binary at $BIN" >&2; exit 2; }

work=$(mktemp -d)
sock="$work/tmux.sock"  # the tmux server's socket, removed with work
cleanup() {
  tmux -S "$sock" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
mkdir -p "$work/root" "$work/cfg"

# Numbered lines of 77 bytes, cut at the size, and a last line to look for.
file="$work/root/BIG.TXT"
bytes=$((MB * 1024 * 1024))
seq -f "line %012.0f of the generated text for the viewer benchmark, to the end" \
  1 $((bytes / 77 + 1)) | head -c "$bytes" > "$file"
echo "THE-END-MARKER" >> "$file"
last_full=$(printf 'line %012d' $((bytes / 77)))
: > "$work/bytes"

T() { tmux -S "$sock" "$@"; }
now_ms() { date +%s%3N; }
has() { T capture-pane -t "$1" -p | grep -q -- "$2"; }
# Waits (up to 60 s) until pane $1 shows $2; prints the milliseconds since $3.
until_shows() {
  i=0
  while ! has "$1" "$2"; do
    i=$((i + 1))
    [ $i -gt 30000 ] && { echo "timeout"; return; }
    sleep 0.002
  done
  echo $(( $(now_ms) - $3 ))
}
# Sends key $2 to pane $1 and times until $3 shows.
timed() {
  start=$(now_ms)
  T send-keys -t "$1" "$2"
  until_shows "$1" "$3" "$start"
}
# The best of five: key $2 until $3 shows, then key $4 until $5 shows again.
best_of_five() {
  best=999999
  for _ in 1 2 3 4 5; do
    t=$(timed "$1" "$2" "$3")
    [ "$t" != timeout ] && [ "$t" -lt "$best" ] && best=$t
    timed "$1" "$4" "$5" >/dev/null
  done
  echo "$best"
}
size() { wc -c < "$work/bytes" | tr -d ' '; }
# Bytes pane $1 writes for key $2 (until it is quiet again).
bytes_for() {
  : > "$work/bytes"
  T pipe-pane -t "$1" -o "cat >> '$work/bytes'"
  sleep 0.3
  quiet
  before=$(size)
  T send-keys -t "$1" "$2"
  sleep 0.1
  quiet
  echo $(( $(size) - before ))
  T pipe-pane -t "$1"
}
quiet() {
  last=-1
  while :; do
    s=$(size)
    [ "$s" = "$last" ] && return
    last=$s
    sleep 0.3
  done
}

T -f /dev/null new-session -d -x 80 -y 25 -s q "sh"
T new-window -d -t q: -n l "sh"
sleep 0.3

# The viewer: past the title screen, down to BIG.TXT (after . and ..), V V.
T send-keys -t q:0 "cd '$work/root' && QUILDATA='C:$work/cfg' exec '$BIN'" Enter
until_shows q:0 "Press a key" "$(now_ms)" >/dev/null
T send-keys -t q:0 Enter
until_shows q:0 "BIG.TXT" "$(now_ms)" >/dev/null
T send-keys -t q:0 Down Down
sleep 0.2
T send-keys -t q:0 V
sleep 0.2
first_q=$(timed q:0 V "line 000000000001")
end_q=$(timed q:0 End "THE-END-MARKER")
home_q=$(timed q:0 Home "line 000000000001")
end5_q=$(best_of_five q:0 End "THE-END-MARKER" Home "line 000000000001")
pgdn_q=$(best_of_five q:0 NPage "line 000000000025" PPage "line 000000000001")
pgup_q=$(best_of_five q:0 PPage "line 000000000001" NPage "line 000000000025")
timed q:0 PPage "line 000000000001" >/dev/null
line_q=$(bytes_for q:0 Down)

# less -n (no line numbers) and plain less, driven the same way.
T send-keys -t q:l "cd '$work/root' && less -n BIG.TXT" Enter
until_shows q:l "line 000000000001" "$(now_ms)" >/dev/null
end_l=$(timed q:l End "THE-END-MARKER")
home_l=$(timed q:l Home "line 000000000001")
end5_l=$(best_of_five q:l End "THE-END-MARKER" Home "line 000000000001")
pgdn_l=$(best_of_five q:l NPage "line 000000000025" PPage "line 000000000001")
pgup_l=$(best_of_five q:l PPage "line 000000000001" NPage "line 000000000025")
timed q:l PPage "line 000000000001" >/dev/null
line_l=$(bytes_for q:l Down)
T send-keys -t q:l q
sleep 0.3
T send-keys -t q:l "less BIG.TXT" Enter
until_shows q:l "line 000000000001" "$(now_ms)" >/dev/null
end_plain=$(timed q:l End "THE-END-MARKER")
T send-keys -t q:l q

T send-keys -t q:0 Escape
sleep 0.2
T send-keys -t q:0 Escape
sleep 0.3
T send-keys -t q:0 y
sleep 0.3

echo "file: $MB MB of 77-byte lines, last full line: $last_full"
echo "(key to screen, polled through tmux; best of five where marked)"
echo "                          quillmate    less -n"
printf 'first screen (V)         %6s ms\n' "$first_q"
printf 'End, first               %6s ms  %6s ms\n' "$end_q" "$end_l"
printf 'End, best of five        %6s ms  %6s ms\n' "$end5_q" "$end5_l"
printf 'Home                     %6s ms  %6s ms\n' "$home_q" "$home_l"
printf 'PgDn, best of five       %6s ms  %6s ms\n' "$pgdn_q" "$pgdn_l"
printf 'PgUp, best of five       %6s ms  %6s ms\n' "$pgup_q" "$pgup_l"
printf 'bytes for one line down  %6s     %6s\n' "$line_q" "$line_l"
echo "End in plain less (it counts lines): $end_plain ms"
