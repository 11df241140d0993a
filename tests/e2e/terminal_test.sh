#!/usr/bin/env bash
# The real binary as a citizen of the terminal, in an 80x25 tmux pane: colour on
# 8-colour terminal types (and the colour settings file), Ctrl-Z and fg from an
# interactive shell, the viewer's scrolling, and a signal that ends the program
# leaving the terminal as it was found.
# Exit 0 pass, 77 skip (the last line says why), anything else fails.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_tmux
need_binary
command -v bash >/dev/null || { echo "bash is not installed"; exit 77; }

pane() { tmux -S "$SOCK" display -p -t quil "$1"; }
# The shell in the pane runs a line and shows its output.
run() { keys "$1" Enter; }
# Waits (about 10 seconds) until the pane's format $1 reads $2.
wait_pane() {
  local i
  for i in $(seq 1 100); do
    [ "$(pane "$1")" = "$2" ] && return 0
    sleep 0.1
  done
  return 1
}
# The terminal as a shell wants it: main screen, no mouse reports, cursor shown,
# line editing and echo on.
check_restored() {
  wait_pane '#{alternate_on}' 0 || fail "$1: still on the alternate screen"
  [ "$(pane '#{mouse_any_flag}#{mouse_button_flag}#{mouse_sgr_flag}')" = "000" ] ||
    fail "$1: mouse reporting left on"
  [ "$(pane '#{cursor_flag}')" = "1" ] || fail "$1: cursor left hidden"
  run "clear; stty -a | tr ' ' '\n' | grep -x -e icanon -e echo | tr '\n' ' '; echo modes"
  wait_for "icanon echo modes" || fail "$1: terminal modes not restored"
}

start_pane "bash --norc --noprofile -i"
tmux -S "$SOCK" pipe-pane -t quil -o "cat >> '$WORK/bytes'"
sleep 0.3

# Colour with 8 colours and 64 pairs: background SGR codes go out, and the
# colour settings file is the one read and written.
for term in xterm screen linux; do
  mkdir -p "$WORK/$term"
  : > "$WORK/bytes"
  run "clear; cd '$WORK/$term' && TERM=$term QUILDATA='$WORK/$term' '$BIN'; echo done-\$?"
  wait_for "Press a key" || fail "$term: no title screen"
  keys Space
  wait_for "Quit" || fail "$term: no menu bar"
  keys Escape
  wait_for "Quit Quillmate?" || fail "$term: no Quit menu"
  keys y
  wait_for "done-0" || fail "$term: did not quit with 0"
  grep -aq $'\e\\[4[1-7]m' "$WORK/bytes" || fail "$term: no background colour written"
  [ -s "$WORK/$term/quil6.dat" ] || fail "$term: no quil6.dat"
  [ ! -e "$WORK/$term/quil6.mon" ] || fail "$term: wrote the monochrome quil6.mon"
done

# Ctrl-Z stops it with the terminal restored; fg brings back the screen with
# its cursor hidden; Quit still ends it.
run "clear; cd '$WORK' && TERM=xterm QUILDATA='$WORK/xterm' '$BIN'"
wait_for "Press a key" || fail "no title screen"
keys Space
wait_for "Quit" || fail "no menu bar"
wait_pane '#{cursor_flag}' 0 || fail "cursor shown on the file list"
keys C-z
wait_for "Stopped" || fail "Ctrl-Z did not suspend"
check_restored "after Ctrl-Z"
run "fg"
wait_pane '#{alternate_on}' 1 || fail "fg: not back on the alternate screen"
wait_for "Quit" || fail "fg: no file list"
wait_pane '#{cursor_flag}' 0 || fail "fg: cursor shown on the file list"
[ "$(pane '#{mouse_sgr_flag}')" = "1" ] || fail "fg: mouse reporting not back"
keys Escape
wait_for "Quit Quillmate?" || fail "no Quit menu after fg"
keys y
wait_pane '#{alternate_on}' 0 || fail "did not quit after fg"
run "echo fg-\$?"  # fg returns the job's status
wait_for "fg-0" || fail "did not quit with 0 after fg"
# The shell's prompt comes back below what the shell wrote at fg, not over the
# top of the screen, and with the shell's own modes.
fg_row=$(screen | grep -n -m1 ' fg$' | cut -d: -f1)
back_row=$(screen | grep -n -m1 -x 'fg-0' | cut -d: -f1)
[ -n "$fg_row" ] && [ -n "$back_row" ] && [ "$back_row" -gt "$fg_row" ] ||
  fail "after fg and Quit the prompt came back at row ${back_row:-?}, above fg at row ${fg_row:-?}"
check_restored "after fg and Quit"

# The viewer scrolls with line edits, even where another program left a scroll
# region behind: the rows move, the key bar stays, nothing else is disturbed.
mkdir -p "$WORK/view"
awk 'BEGIN { for (i = 1; i <= 200; i++) {
  s = sprintf("%04d the quick brown fox jumps over the lazy dog", i)
  print substr(s " " s, 1, 20 + (i * 7) % 58) } }' > "$WORK/view/AAVIEW.TXT"
run "clear; printf '\\033[3;8r'; cd '$WORK/view' && TERM=xterm QUILDATA='$WORK/xterm' '$BIN'; echo done-\$?"
wait_for "Press a key" || fail "viewer: no title screen"
keys Space
wait_for "AAVIEW" || fail "viewer: no file list"
keys Home Down Down v v
wait_for "0024 the quick" || fail "viewer: the file is not shown"
sleep 0.3
before=$(screen)
keys Down Down Down Up
wait_for "0026 the quick" || fail "viewer: did not scroll"
sleep 0.3
after=$(screen)
[ "$(sed -n 1,22p <<<"$after")" = "$(sed -n 3,24p <<<"$before")" ] ||
  fail "viewer: scrolled rows out of place"$'\n'"$after"
[ "$(sed -n 25p <<<"$after")" = "$(sed -n 25p <<<"$before")" ] || fail "viewer: key bar disturbed"
sed -n 23p <<<"$after" | grep -q "^0025 the quick" || fail "viewer: row 23 is not line 25"
sed -n 24p <<<"$after" | grep -q "^0026 the quick" || fail "viewer: row 24 is not line 26"
keys Escape
sleep 0.2
keys Escape
wait_for "Quit Quillmate?" || fail "viewer: no Quit menu"
keys y
wait_for "done-0" || fail "viewer: did not quit with 0"

# SIGUSR1 ends it the way a signal does, the terminal restored first.
run "clear; TERM=xterm QUILDATA='$WORK/xterm' sh -c 'echo \$\$ > \"$WORK/pid\"; exec \"$BIN\"'; echo done-\$?"
wait_for "Press a key" || fail "no title screen for the signal"
wait_pane '#{alternate_on}' 1 || fail "not on the alternate screen"
kill -USR1 "$(cat "$WORK/pid")"
wait_for "done-138" || fail "SIGUSR1 did not end it as the signal"
check_restored "after SIGUSR1"
echo "ok"
