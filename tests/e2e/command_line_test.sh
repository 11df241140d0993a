#!/usr/bin/env bash
# The command line as other terminal programs have it: --help and --version
# answer and exit, a bad option or a start directory that is not one is an error
# with exit 2, all of them without a terminal; `quillmate DIR` starts in DIR.
# Exit 0 pass, 77 skip (the last line says why), anything else fail.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_binary

# No terminal at all: no controlling tty, no TERM, standard input closed.
bare() { env -u TERM setsid -w "$BIN" "$@" </dev/null >"$WORK/out" 2>"$WORK/err"; }

touch "$WORK/plain.txt"
# args | exit code | what standard output starts with | what standard error starts with
while IFS='|' read -r args code out err; do
  # shellcheck disable=SC2086
  bare $args
  got=$?
  [[ $got -eq $code ]] || fail "quillmate $args: exit $got, not $code ($(head -n 1 "$WORK/err"))"
  [[ "$(head -n 1 "$WORK/out")" == "$out"* ]] || fail "quillmate $args: stdout '$(head -n 1 "$WORK/out")'"
  [[ "$(head -n 1 "$WORK/err")" == "$err"* ]] || fail "quillmate $args: stderr '$(head -n 1 "$WORK/err")'"
  # A bad option is followed by the usage; a bad directory is one line.
  if [[ $code -eq 2 ]]; then
    [[ $(grep -c "" "$WORK/err") -gt 1 || "$args" == "$WORK/"* ]] || fail "quillmate $args: no usage after the error"
  fi
done <<EOF2
--help|0|Usage: quillmate [DIR]|
-h|0|Usage: quillmate [DIR]|
--version|0|quillmate 6.|
print --help|0|Usage: quillmate print|
print --version|0|quillmate 6.|
--bogus|2||quillmate: unknown option '--bogus'
print --bogus x|2||quillmate: unknown option '--bogus'
print --mode 9 x|2||quillmate: bad value '9' for --mode
one two|2||quillmate: too many arguments
$WORK/plain.txt|2||quillmate: $WORK/plain.txt: Not a directory
$WORK/missing|2||quillmate: $WORK/missing: No such file or directory
EOF2

# `quillmate DIR` starts in DIR, from another working directory.
need_tmux
mkdir -p "$WORK/STARTDIR" "$WORK/cfg"
touch "$WORK/STARTDIR/INSIDE.TXT"
start_pane "cd / && QUILDATA='$WORK/cfg' TERM=xterm-256color '$BIN' '$WORK/STARTDIR'; sleep 30"
wait_for "Press a key" || fail "no title screen"
keys Space
wait_for "INSIDE.TXT" || fail "the list is not of the start directory"
screen | grep -q 'STARTDIR' || fail "the path line does not show the start directory"
keys Escape
wait_for "Quit Quillmate?" || fail "no Quit menu"
keys y
echo "ok"
