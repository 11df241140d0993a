#!/usr/bin/env bash
# Printing through real CUPS servers of our own: a cupsd on a private Unix
# socket (private ServerRoot, spool and logs; passed as CUPS_SERVER, so any
# system scheduler and its default printer are never touched) with a PDF queue
# (the Generic PDF printer of cups-filters: text jobs go through its text
# filter, as on most desktops) and a queue that captures each job's bytes; and
# a second cupsd on 127.0.0.1:PORT standing in for a print server on another
# host. The real binary in tmux prints
#  - through "|lp -d CAPTURE -o raw": exactly the bytes a printer path gets, and
#    as the default text job: the same bytes in UTF-8;
#  - to the PDF queue: as many sheets as the page-count preview says for modes
#    1 to 3 with the header on, page lengths 66 and 72, compressed print of
#    130-column lines, Letter and A4; no sheet holds more lines than a page; the
#    job is named after the file;
#  - to a queue that rejects jobs: " Printer not ready. Press a key" with lp's
#    reason below it, and nothing of lp's anywhere else on the screen;
#  - to a command that never reads: the job fails (after the 30 s stall) and the
#    command and its child are gone;
#  - to the second server.
# Exit 0 pass, 77 skip (the last line says why), anything else fail.
set -uo pipefail

here=$(cd "$(dirname "$0")/../.." && pwd)
bin=${QUIL_BINARY:-}
if [[ -z "$bin" ]]; then
  for candidate in "$here/build/test/quillmate" "$here/build/release/quillmate" \
                   $(ls -t "$here"/build*/quillmate 2>/dev/null); do
    if [[ -x "$candidate" ]]; then bin=$candidate; break; fi
  done
fi
[[ -n "$bin" && -x "$bin" ]] || { echo "FAIL: no quillmate binary (build it, or set QUIL_BINARY)"; exit 1; }
bin=$(realpath "$bin")
source "$(dirname "${BASH_SOURCE[0]}")/cups_lib.sh"
need_cups tmux cupsreject cupsaccept pdfinfo pdftotext iconv
pdf_ppd=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd
[[ -r "$pdf_ppd" && -x /usr/lib/cups/filter/texttopdf ]] ||
  { echo "SKIP: cups-filters (Generic PDF printer, texttopdf) is not installed"; exit 77; }

work=$(mktemp -d)
chmod 755 "$work"
sock="$work/tmux"  # the tmux server's socket
CUPS_WORK=$work
ours() { cupsd_ours "$1"; }
cleanup() {
  tmux -S "$sock" kill-server 2>/dev/null || true
  stop_cupsds
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  if tmux -S "$sock" has-session -t qm 2>/dev/null; then
    echo "--- screen:"
    tmux -S "$sock" capture-pane -p -t qm
  fi
  echo "--- cupsd log:"
  cups_log s1
  exit 1
}

start_cupsd s1 || fail "cupsd did not start"
export CUPS_SERVER="$work/s1/sock"

write_capture_ppd "$work/capture.ppd"
capture="$work/s1/out/capture.bin"
pdf="$work/s1/out/job.pdf"
# lpadmin warns that drivers are deprecated: its stderr is not a failure.
lpadmin -p CAPTURE -E -v "file://$capture" -P "$work/capture.ppd" 2>/dev/null ||
  fail "lpadmin could not add the capture queue"
lpadmin -p PDF -E -v "file://$pdf" -P "$pdf_ppd" 2>/dev/null || fail "lpadmin could not add the PDF queue"
lpadmin -d PDF 2>/dev/null || fail "lpadmin could not make PDF the default"

# The files: code page 437 box lines and accented letters; and a text of
# paragraphs, runs of empty lines (modes 2 and 3 drop them) and lines longer
# than 80 columns, so the modes give different page counts.
mkdir "$work/files" "$work/cfg"
printf '\xDA\xC4\xC4\xBF caf\x82 na\x8Fve\n\xB3\tx \xB3\n\xC0\xC4\xC4\xD9 \x84\x94\x81\n' \
  >"$work/files/A.TXT"
awk 'BEGIN {
  for (i = 1; i <= 420; i++) {
    line = sprintf("%04d", i)
    for (w = 0; w < (i * 7) % 23; w++) line = line " word" (i + w) % 97
    print line
    if (i % 9 == 0) { print ""; print ""; print "" }
  }
}' >"$work/files/REPORT.TXT"
awk 'BEGIN { for (i = 1; i <= 300; i++) { s = sprintf("%03d", i); while (length(s) < 130) s = s "-x"; print substr(s, 1, 130) } }' \
  >"$work/files/WIDE.TXT"

screen() { tmux -S "$sock" capture-pane -p -t qm; }
wait_for() {
  local _
  for _ in $(seq 1 ${2:-200}); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  return 1
}
send() { tmux -S "$sock" send-keys -t qm "$@"; }
# A fresh tmux session running the program with the environment settings $1.
start() {
  tmux -S "$sock" kill-server 2>/dev/null || true
  local _
  for _ in 1 2 3 4 5; do
    sleep 0.1
    tmux -S "$sock" -f /dev/null new-session -d -s qm -x 80 -y 25 -c "$work/files" \
      "env -u QUILLPT1 HOME='$HOME' CUPS_SERVERROOT='$CUPS_SERVERROOT' CUPS_SERVER='$CUPS_SERVER' $1 QUILDATA='$work/cfg' TERM=xterm-256color '$bin'; echo; echo quillmate-ended; sleep 30" \
      2>/dev/null && return 0
  done
  fail "tmux could not start a session"
}
# Quits, and waits for the program to end: it writes the settings file as it
# ends, so the next settings patch must come after that.
quit() {
  send Escape
  wait_for "Quit Quillmate?" || fail "no Quit menu"
  send y
  wait_for quillmate-ended || fail "the program did not end after Quit"
}
# Moves the cursor (on "." at the start) down to file $1: past "." and "..",
# the files in name order.
select_file() {
  local name=$1 n _
  wait_for "$name" || fail "no $name in the list"
  n=$(ls "$work/files" | LC_ALL=C sort | grep -nxF "$name" | cut -d: -f1)
  for _ in $(seq 1 $((n + 1))); do send Down; done
  sleep 0.2
}
# Prints the file under the cursor (Print menu, Print, confirm).
print_it() {
  send p
  wait_for "Preview" || fail "no Print menu"
  send p
  sleep 0.2
  send Enter
}
# The page counts of the preview (Alt-P) for modes 0 to 3, on one line.
preview() {
  send M-p
  wait_for "In print mode" || fail "no page-count preview"
  sleep 0.3
  local counts
  counts=$(screen | grep -o '[0-9]* page(s)' | awk '{print $1}' | tr '\n' ' ')
  send Escape
  sleep 0.2
  echo "$counts"
}

cfgfile=""
patch_byte() { printf "$2" | dd of="$cfgfile" bs=1 seek=$(($1)) conv=notrunc status=none; }
patch_word() { patch_byte "$1" "$(printf '\\x%02x\\x%02x' $(($2 & 255)) $(($2 >> 8)))"; }
# Settings: page length $1 with 8 skip lines, print mode $2, compressed print $3.
settings() {
  patch_word 0xCF "$1"
  patch_word 0xD1 8
  patch_word 0xD3 $(($1 - 8))
  patch_byte 0x06 "\\x0$2"
  patch_byte 0xBC "\\x0$3"
}

# A settings file: no title pause, the header on, printer codes ESC @ at the
# start and ESC E at the end.
start ""
wait_for "Press a key" || fail "no title screen"
send Space
wait_for "Quit" || fail "no file list"
quit
for _ in $(seq 1 100); do [[ -s "$work/cfg/quil6.dat" || -s "$work/cfg/quil6.mon" ]] && break; sleep 0.05; done
cfgfile=$(ls "$work"/cfg/quil6.* 2>/dev/null | head -n 1)
[[ -n "$cfgfile" ]] || fail "no settings file written"
patch_byte 0xD5 '\x00'
patch_byte 0x05 '\x00'
patch_byte 0x60 '\x1b\x40\xff'
patch_byte 0xAD '\x1b\x45\xff'

# Starting the program and opening the Print menu (the port toggles) sends no job.
jobs0=$(completed PDF)
start ""
wait_for "Quit" || fail "no file list"
send p
wait_for "Preview" || fail "no Print menu"
send Escape
sleep 0.2
quit
sleep 0.5
[[ $(completed PDF) -eq $jobs0 && -z "$(lpstat -o 2>/dev/null)" ]] || fail "opening and closing the port sent a job"

# The raw queue gets the bytes a printer path gets; the default text job the
# same bytes in UTF-8.
start "QUILLPT1='$work/direct.prn'"
select_file A.TXT
print_it
sleep 0.5
quit
[[ -s "$work/direct.prn" ]] || fail "nothing written to the printer path"
jobs0=$(completed CAPTURE)
start "QUILLPT1='|lp -d CAPTURE -o raw'"
select_file A.TXT
print_it
wait_job CAPTURE "$jobs0" || fail "the raw job did not complete"
quit
same_stream "$capture" "$work/direct.prn" || fail "the raw queue got other bytes than the printer path"
jobs0=$(completed CAPTURE)
start "LPDEST=CAPTURE"
select_file A.TXT
print_it
wait_job CAPTURE "$jobs0" || fail "the text job did not complete"
quit
iconv -f CP437 -t UTF-8 "$work/direct.prn" >"$work/direct.utf8" || fail "iconv failed"
same_stream "$capture" "$work/direct.utf8" || fail "the text job is not the stream in UTF-8"

# Lines on each page of the PDF (up to its last line with text) and its page count.
lines_per_page() {
  pdftotext -layout "$pdf" - 2>/dev/null |
    awk 'BEGIN { RS = "\f" } NF { n = split($0, l, "\n"); last = 0
           for (i = 1; i <= n; i++) if (l[i] ~ /[^ ]/) last = i
           print last }'
}
pdf_pages() { pdfinfo "$pdf" 2>/dev/null | awk '/^Pages:/ { print $2 }'; }

# Prints $1 in mode $2 with page length $3 (compressed when $4 is 1) to the PDF
# queue; the sheets must be the preview's pages, none longer than a page.
check_pdf() {
  local file=$1 mode=$2 length=$3 compress=$4 counts want jobs0 got
  settings "$length" "$mode" "$compress"
  jobs0=$(completed PDF)
  start ""
  select_file "$file"
  counts=($(preview))
  [[ ${#counts[@]} -eq 4 ]] || fail "no preview counts for $file"
  want=${counts[$mode]}
  print_it
  wait_job PDF "$jobs0" || fail "the PDF job of $file did not complete"
  quit
  got=$(pdf_pages)
  [[ "$got" == "$want" ]] ||
    fail "$file, mode $mode, page length $length: $got sheets, the preview says $want (${counts[*]})"
  local longest
  longest=$(lines_per_page | sort -n | tail -n 1)
  [[ -n "$longest" && $longest -le $length ]] ||
    fail "$file, mode $mode, page length $length: a sheet holds $longest lines"
  echo "  $file mode $mode length $length compress $compress: $got sheets, at most $longest lines"
}

for length in 66 72; do
  for mode in 1 2 3; do check_pdf REPORT.TXT "$mode" "$length" 0; done
done
check_pdf WIDE.TXT 1 66 1
pdfinfo "$pdf" | grep -q "^Page size: *612 x 792" || fail "the Letter queue did not print on Letter"
# The job carries the file's name: the PDF's title and the scheduler's page log.
pdfinfo "$pdf" | grep -q "^Title: *WIDE.TXT$" || fail "the job is not named after the file"
tail -n 1 "$work/s1/log/page_log" | grep -q " WIDE.TXT " || fail "the page log does not name the job"

# A4 as the queue's default media.
lpadmin -p PDF -o media=A4 2>/dev/null || fail "lpadmin could not set A4"
check_pdf REPORT.TXT 1 66 0
check_pdf REPORT.TXT 3 72 0
pdfinfo "$pdf" | grep -q "^Page size: *595" || fail "the A4 queue did not print on A4"
# Named after the file whatever the queue's media: the PDF's title, the page log.
pdfinfo "$pdf" | grep -q "^Title: *REPORT.TXT$" || fail "the A4 job is not named after the file"
tail -n 1 "$work/s1/log/page_log" | grep -q " REPORT.TXT " || fail "the page log does not name the A4 job"
lpadmin -p PDF -o media=Letter 2>/dev/null
settings 66 1 0

# A queue that rejects jobs: lp's reason inside the message box, nothing of
# lp's anywhere else.
cupsreject PDF 2>/dev/null || fail "cupsreject failed"
start ""
select_file A.TXT
print_it
wait_for " Printer not ready. Press a key" || fail "no not-ready message for a rejecting queue"
sleep 0.2
reason_row=$(screen | sed -n 4p)
[[ "$reason_row" == *"lp: "* ]] || fail "lp's reason is not below the message: '$reason_row'"
screen | sed 4d | grep -q "lp:\|Error\|not accepting" && fail "lp's words elsewhere on the screen"
send x
sleep 0.2
quit
cupsaccept PDF 2>/dev/null

# A command that never reads: the job fails after the stall, and neither the
# command nor its child is left running.
for _ in 1 2 3 4; do cat "$work/files/REPORT.TXT"; done >"$work/files/BIG.TXT"
start "QUILLPT1='|echo \$\$ >$work/leader; tail -f $work/leader & echo \$! >$work/kid; wait'"
select_file BIG.TXT
print_it
wait_for " Printer not ready. Press a key" 900 || fail "no not-ready message for a stalled printer"
leader=$(cat "$work/leader" 2>/dev/null) kid=$(cat "$work/kid" 2>/dev/null)
[[ -n "$leader" && -n "$kid" ]] || fail "the printer command did not start"
for p in "$leader" "$kid"; do
  if ours "$p" && ! grep -q '^State:.*Z' "/proc/$p/status" 2>/dev/null; then
    kill -KILL "$p"
    fail "printer process $p still runs after the job failed"
  fi
done
send x
sleep 0.2
quit
rm -f "$work/files/BIG.TXT"

# A print server on another host: the second cupsd on a TCP port.
port=""
for candidate in $((20000 + $$ % 20000)) $((21000 + $$ % 19000)) $((22000 + $$ % 18000)); do
  if start_cupsd "s2-$candidate" "127.0.0.1:$candidate" &&
     CUPS_SERVER="127.0.0.1:$candidate" lpstat -r 2>/dev/null | grep -q "is running"; then
    port=$candidate
    break
  fi
done
[[ -n "$port" ]] || fail "the second cupsd did not start on a TCP port"
remote_pdf="$work/s2-$port/out/job.pdf"
CUPS_SERVER="$work/s2-$port/sock" lpadmin -p FAR -E -v "file://$remote_pdf" -P "$pdf_ppd" 2>/dev/null &&
  CUPS_SERVER="$work/s2-$port/sock" lpadmin -d FAR 2>/dev/null || fail "lpadmin could not add the remote queue"
jobs0=$(CUPS_SERVER="127.0.0.1:$port" completed FAR)
start "CUPS_SERVER=127.0.0.1:$port"
select_file REPORT.TXT
counts=($(preview))
print_it
for _ in $(seq 1 200); do
  [[ -s "$remote_pdf" && $(CUPS_SERVER="127.0.0.1:$port" completed FAR) -gt $jobs0 ]] && break
  sleep 0.05
done
quit
got=$(pdfinfo "$remote_pdf" 2>/dev/null | awk '/^Pages:/ { print $2 }')
[[ "$got" == "${counts[1]}" ]] || fail "the remote server printed $got sheets, the preview says ${counts[1]}"
pdfinfo "$remote_pdf" | grep -q "^Title: *REPORT.TXT$" || fail "the remote job is not named after the file"

echo "ok"
