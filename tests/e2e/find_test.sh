#!/usr/bin/env bash
# The real binary in an 80x25 tmux pane: / in the viewer finds a text near the
# end of a real file of 3 MB, shows its line (on the last full screen, being
# near the end) and marks it; n finds nothing more and says so; Esc leaves. Exit 0 pass, 77 skip (the last line says why), else fail.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_tmux
need_binary

FIX="$WORK/files"
mkdir -p "$FIX" "$WORK/cfg"
seq -f 'line %06.0f of the text' 1 120000 >"$FIX/big.txt"
sed -i '119990s/$/ with the Needle in it/' "$FIX/big.txt"

start_pane "cd '$FIX' && QUILDATA='$WORK/cfg' TERM=xterm-256color '$BIN'; sleep 30"
wait_for "Press a key" || fail "no title screen"
keys Space
wait_for "BIG.TXT" || fail "the file list does not show BIG.TXT"
keys Down Down V
sleep 0.3
keys V
wait_for "line 000001 of the text" || fail "the viewer does not show the first line"

keys / n e e d l e
wait_for "Find: needle" || fail "no prompt on the key bar row"
keys Enter
wait_for "line 119990 of the text with the Needle in it" || fail "the line found is not shown"
# Near the end: the last full screen, with the line found on it.
screen | head -n 1 | grep -qF "line 119978" || fail "not the last screen"
# The match is drawn in the mark colour (the escape sequences before it differ
# from those of the text around it).
line="$(tmux -S "$SOCK" capture-pane -p -e -t quil | grep -F 'with the')"
case "$line" in
  *"the "$'\e'*"Needle"*) ;;
  *) fail "the match is not marked: $line" ;;
esac
keys n
wait_for "Not found: needle" || fail "n past the last match does not say Not found"

keys Escape
wait_for "BIG.TXT" || fail "Esc did not leave the viewer"
keys Escape
wait_for "Quit Quillmate?" || fail "Esc did not open the Quit menu"
keys y
echo "ok: the match found, shown on the last screen, marked, and n past it not found"
