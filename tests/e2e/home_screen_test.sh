#!/usr/bin/env bash
# The real binary in an 80x25 tmux pane, started in a fixture directory: the
# file list shows its directory first, its files by their 8.3 names (a long
# name by its alias), no hidden file, and the path line ends in the directory.
# Exit 0 pass, 77 skip (the last line says why), anything else fails.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_tmux
need_binary

FIX="$WORK/fixture"
mkdir -p "$FIX/docs" "$WORK/cfg"
printf 'first\n' >"$FIX/alpha.txt"
printf 'second\n' >"$FIX/Beta.doc"
printf 'third\n' >"$FIX/a long name.text"
printf 'hidden\n' >"$FIX/.secret"

start_pane "cd '$FIX' && QUILDATA='$WORK/cfg' '$BIN'; sleep 30"

# Without a settings file the title screen comes first.
wait_for "Press a key" || fail "no title screen"
keys Space
wait_for "ALPHA.TXT" || fail "the file list does not show ALPHA.TXT"

shot="$(screen)"
for name in DOCS ALPHA.TXT BETA.DOC A_LONG~1.TEX; do
  printf '%s\n' "$shot" | grep -qF -- "$name" || fail "$name is not listed"
done
printf '%s\n' "$shot" | grep -qi -- "secret" && fail "a hidden file is listed"
# Directories come first: ".", ".." and DOCS on the list's first rows (5 to 7).
printf '%s\n' "$shot" | sed -n 8p | grep -qF DOCS || fail "DOCS is not the first entry after . and .."
printf '%s\n' "$shot" | sed -n 1p | grep -qF 'FIXTURE' || fail "the path line does not end in FIXTURE"

keys Escape
wait_for "Quit Quillmate?" || fail "Esc did not open the Quit menu"
keys y
echo "ok"
