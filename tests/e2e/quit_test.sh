#!/usr/bin/env bash
# The real binary in an 80x25 tmux pane: the title screen comes up, a key leads
# on, Esc and Y quit, and a 316-byte settings file is left in QUILDATA.
# Exit 0 pass, 77 skip (the last line says why), anything else fails.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_tmux
need_binary

# Start in the work directory; the exit code lands in a file once it ends.
start_pane "cd '$WORK' && QUILDATA='$WORK' '$BIN'; echo \$? > '$WORK/exit_code'; sleep 30"

wait_for "Press a key" || fail "no title screen"
keys Space
wait_for "Quit" || fail "no menu bar after the title"
keys Escape
wait_for "Quit Quillmate?" || fail "Esc did not open the Quit menu"
keys y

wait_file "$WORK/exit_code" || fail "the program did not end after Y"
code="$(cat "$WORK/exit_code")"
[ "$code" = "0" ] || fail "exit code $code"

file="$(find "$WORK" -maxdepth 1 \( -iname quil6.dat -o -iname quil6.mon \) | head -n 1)"
[ -n "$file" ] || fail "no settings file in $WORK"
size=$(stat -c %s "$file")
[ "$size" = "316" ] || fail "settings file is $size bytes, not 316"
echo "ok"
