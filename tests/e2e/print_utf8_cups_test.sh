#!/usr/bin/env bash
# A UTF-8 file printed through a private CUPS server: a cupsd of the test's own
# on its own socket, with a queue whose pass-through filter captures each job.
#  - QUILLPT1 unset (the default destination, a text job): the job is UTF-8,
#    the file's "Grüße aus Köln" and "Ελληνικά" as they are, the header box in
#    UTF-8 too, the printer codes unchanged;
#  - QUILLPT1="|lp -d QUEUE -o raw": code page 437 where it has the
#    character, '?' where it has not.
# Exit 0 pass, 77 skip (the last line says why), anything else fail.
set -uo pipefail
. "$(dirname "$0")/lib.sh"
need_tmux
need_binary
. "$(dirname "$0")/cups_lib.sh"
need_cups iconv

mkdir -p "$WORK/files" "$WORK/cfg"
trap 'stop_cupsds; e2e_cleanup' EXIT
cups_fail() {
  echo "--- cupsd log:"
  cups_log cups
  fail "$@"
}
start_cupsd cups || cups_fail "the private cupsd did not start"
D="$CUPS_WORK/cups"
export CUPS_SERVER="$D/sock"
write_capture_ppd "$D/capture.ppd"
queue="QUILUTF8"
out="$D/lp-out.bin"
lpadmin -p "$queue" -E -v "file://$out" -P "$D/capture.ppd" 2>/dev/null ||
  cups_fail "lpadmin could not add the capture queue"
lpadmin -d "$queue" 2>/dev/null || cups_fail "lpadmin could not make the queue the default"

printf 'Gr\xc3\xbc\xc3\x9fe aus K\xc3\xb6ln\n\xce\x95\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xac\n' \
  >"$WORK/files/A.TXT"

# A settings file: run once past the title screen, then no title pause, the
# header on, the init code ESC @ and the end code ESC E.
run_in_files() {
  tmux -S "$SOCK" kill-server >/dev/null 2>&1 || true
  sleep 0.2
  start_pane "cd '$WORK/files' && env $1 QUILDATA='$WORK/cfg' LANG=C.UTF-8 TERM=xterm-256color '$BIN'; sleep 30"
}
run_in_files "-u QUILLPT1"
wait_for "Press a key" || fail "no title screen"
keys Space
wait_for "Quit" || fail "no file list"
keys Escape
wait_for "Quit Quillmate?" || fail "no Quit menu"
keys y
for _ in $(seq 1 100); do ls "$WORK"/cfg/quil6.* >/dev/null 2>&1 && break; sleep 0.05; done
cfgfile=$(ls "$WORK"/cfg/quil6.* 2>/dev/null | head -n 1)
[ -n "$cfgfile" ] || fail "no settings file written"
patch_byte() { printf "$2" | dd of="$cfgfile" bs=1 seek=$(($1)) conv=notrunc status=none; }
patch_byte 0xD5 '\x00'
patch_byte 0x05 '\x00'
patch_byte 0x60 '\x1b\x40\xff'
patch_byte 0xAD '\x1b\x45\xff'

# Prints the file under the cursor with QUILLPT1 given by $1 and quits.
print_file() {
  local before
  before=$(completed "$queue")
  run_in_files "$1"
  wait_for "A.TXT" || fail "no file list"
  keys Down Down  # past . and ..
  sleep 0.1
  keys p
  wait_for "Preview" || fail "no Print menu"
  keys p
  sleep 0.2
  keys Enter
  sleep 0.5
  keys Escape
  wait_for "Quit Quillmate?" || fail "no Quit menu after printing"
  keys y
  wait_job "$queue" "$before" || cups_fail "the job did not complete"
}

has() { grep -qF -- "$(printf "$1")" "$out"; }

# 1. The default destination: UTF-8 throughout.
print_file "-u QUILLPT1"
iconv -f UTF-8 -t UTF-8 "$out" >/dev/null 2>&1 || fail "the text job is not valid UTF-8"
has 'Gr\xc3\xbc\xc3\x9fe aus K\xc3\xb6ln' || fail "no 'Grüße aus Köln' in UTF-8"
has '\xce\x95\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xac' || fail "no 'Ελληνικά' in UTF-8"
has '\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x80' || fail "the header box is not in UTF-8"
head -c 2 "$out" | cmp -s - <(printf '\x1b\x40') || fail "the init code did not come first, unchanged"

# 2. A raw queue: code page 437, '?' for what it lacks.
print_file "QUILLPT1='|lp -d $queue -o raw'"
has 'Gr\x81\xe1e aus K\x94ln' || fail "no 'Grüße aus Köln' in code page 437"
has '????????' || fail "the Greek letters code page 437 lacks are not '?'"
has '\xda\xc4\xc4' || fail "the header box is not in code page 437"
echo "ok"
