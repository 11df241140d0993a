#!/usr/bin/env bash
# Printing through a real CUPS server: a cupsd of our own with a queue that
# captures each job's bytes in a file. The real binary in tmux prints a file
#  - through QUILLPT1="|lp -d QUEUE -o raw": the queue gets exactly the bytes
#    the same job writes to a printer path;
#  - with QUILLPT1 unset and the queue as default destination: the same bytes,
#    code page 437 converted to UTF-8;
#  - to a queue that rejects jobs, and to one that does not exist: the program
#    says " Printer not ready. Press a key".
# Starting the program and opening the Print menu (port toggles) sends no job.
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
command -v tmux >/dev/null 2>&1 || { echo "SKIP: tmux is not installed"; exit 77; }
command -v iconv >/dev/null 2>&1 || { echo "SKIP: iconv is not installed"; exit 77; }

if ! command -v cupsd >/dev/null 2>&1 || ! command -v lp >/dev/null 2>&1 ||
   [[ ! -x /usr/lib/cups/filter/gziptoany ]]; then
  if [[ $(id -u) -ne 0 ]]; then
    echo "SKIP: CUPS is not installed and installing it needs root"
    exit 77
  fi
  echo "installing cups-daemon cups-client cups-core-drivers"
  export DEBIAN_FRONTEND=noninteractive
  if ! apt-get install -y -qq --no-install-recommends cups-daemon cups-client \
       cups-core-drivers >/dev/null 2>&1; then
    apt-get update -qq >/dev/null 2>&1
    apt-get install -y -qq --no-install-recommends cups-daemon cups-client \
      cups-core-drivers >/dev/null 2>&1 || { echo "SKIP: could not install CUPS"; exit 77; }
  fi
fi
if [[ $(id -u) -ne 0 ]]; then
  echo "SKIP: starting a cupsd needs root"
  exit 77
fi
if lpstat -r 2>/dev/null | grep -q "is running"; then
  echo "SKIP: a CUPS scheduler is already running; this test starts its own"
  exit 77
fi

work=$(mktemp -d)
queue="QUILCAP$$"
sock="quil-cups-$$"
cupsd_pid=""
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  if [[ -n "$cupsd_pid" ]]; then
    lpadmin -x "$queue" 2>/dev/null || true
    kill -TERM "$cupsd_pid" 2>/dev/null
    wait "$cupsd_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  if tmux -L "$sock" has-session -t qm 2>/dev/null; then
    echo "--- screen:"
    tmux -L "$sock" capture-pane -p -t qm
  fi
  echo "--- cupsd log:"
  tail -n 20 "$work/cupsd.log" 2>/dev/null
  exit 1
}

# cupsd reads FileDevice from cups-files.conf, and only at its start.
sed 's/^#*FileDevice.*//' /etc/cups/cups-files.conf >"$work/cups-files.conf"
echo "FileDevice Yes" >>"$work/cups-files.conf"
setsid cupsd -f -c /etc/cups/cupsd.conf -s "$work/cups-files.conf" \
  </dev/null >"$work/cupsd.log" 2>&1 &
cupsd_pid=$!
for _ in $(seq 1 100); do
  lpstat -r 2>/dev/null | grep -q "is running" && break
  sleep 0.05
done
lpstat -r 2>/dev/null | grep -q "is running" || fail "cupsd did not start"

# A raw queue with a file: URI writes nothing; a PPD with the pass-through
# filter for raw and for text jobs captures the bytes as they came.
cat >"$work/capture.ppd" <<'EOF'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "CAPTURE.PPD"
*Manufacturer: "Test"
*Product: "(Capture)"
*ModelName: "Capture"
*ShortNickName: "Capture"
*NickName: "Capture"
*PSVersion: "(3010.000) 0"
*cupsFilter: "application/vnd.cups-raw 0 gziptoany"
*cupsFilter: "text/plain 0 gziptoany"
*OpenUI *PageSize: PickOne
*DefaultPageSize: Letter
*PageSize Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*DefaultPageRegion: Letter
*PageRegion Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: Letter
*ImageableArea Letter: "0 0 612 792"
*DefaultPaperDimension: Letter
*PaperDimension Letter: "612 792"
EOF
out="$work/lp-out.bin"
lpadmin -p "$queue" -E -v "file://$out" -P "$work/capture.ppd" 2>/dev/null ||
  fail "lpadmin could not add the capture queue"
lpadmin -d "$queue" 2>/dev/null || fail "lpadmin could not make the queue the default"

completed() { lpstat -W completed -o "$queue" 2>/dev/null | wc -l; }
# Waits until the queue has finished `1` more job than before.
wait_job() {
  local before=$1
  for _ in $(seq 1 200); do
    if [[ -z "$(lpstat -o "$queue" 2>/dev/null)" && $(completed) -gt $before ]]; then
      return 0
    fi
    sleep 0.05
  done
  return 1
}

# The file to print: code page 437 box lines and accented letters, a tab.
mkdir "$work/files" "$work/cfg"
printf '\xDA\xC4\xC4\xBF caf\x82 na\x8Fve\n\xB3\tx \xB3\n\xC0\xC4\xC4\xD9 \x84\x94\x81\n' \
  >"$work/files/A.TXT"

screen() { tmux -L "$sock" capture-pane -p -t qm; }
wait_for() {
  for _ in $(seq 1 200); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  return 1
}
send() { tmux -L "$sock" send-keys -t qm "$@"; }
# A fresh tmux session running $1 in the files directory (the previous one
# ended first; a server that is still going away is waited for).
start() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  local _
  for _ in 1 2 3 4 5; do
    sleep 0.2
    tmux -L "$sock" -f /dev/null new-session -d -s qm -x 80 -y 25 -c "$work/files" \
      "$1; sleep 30" 2>/dev/null && return 0
  done
  fail "tmux could not start a session"
}

# Runs the program with QUILLPT1 set to $1 (unset when empty), prints the file
# under the cursor and quits. $2: what must be on the screen after printing.
run_print() {
  local port=$1 expect=$2 env_port
  if [[ -n "$port" ]]; then env_port="QUILLPT1=$(printf %q "$port")"; else env_port=""; fi
  start "env -u QUILLPT1 $env_port QUILDATA='$work/cfg' TERM=xterm-256color '$bin'"
  wait_for "A.TXT" || fail "no file list"
  send Down Down  # past . and ..
  sleep 0.1
  send p
  wait_for "Preview" || fail "no Print menu"
  send p
  sleep 0.2
  send Enter
  if [[ -n "$expect" ]]; then
    wait_for "$expect" || fail "'$expect' not shown"
    send x
  fi
  sleep 0.3
  send Escape
  wait_for "Quit Quillmate?" || fail "no Quit menu after printing"
  send y
  sleep 0.3
}

# Settings: no title pause, printer codes ESC @ at the start and ESC E at the end.
start "env QUILDATA='$work/cfg' TERM=xterm-256color '$bin'"
wait_for "Press a key" || fail "no title screen"
send Space
wait_for "Quit" || fail "no file list"
send Escape
wait_for "Quit Quillmate?" || fail "no Quit menu"
send y
for _ in $(seq 1 100); do [[ -s "$work/cfg/quil6.dat" || -s "$work/cfg/quil6.mon" ]] && break; sleep 0.05; done
cfgfile=$(ls "$work"/cfg/quil6.* 2>/dev/null | head -n 1)
[[ -n "$cfgfile" ]] || fail "no settings file written"
patch_byte() { printf "$2" | dd of="$cfgfile" bs=1 seek=$(($1)) conv=notrunc status=none; }
patch_byte 0xD5 '\x00'          # no title pause
patch_byte 0x60 '\x1b\x40\xff'  # init code
patch_byte 0xAD '\x1b\x45\xff'  # end code

# Starting, opening the Print menu and leaving it sends no job.
jobs0=$(completed)
start "env -u QUILLPT1 QUILDATA='$work/cfg' TERM=xterm-256color '$bin'"
wait_for "Quit" || fail "no file list"
send p
wait_for "Preview" || fail "no Print menu"
send Escape
sleep 0.3
send Escape
wait_for "Quit Quillmate?" || fail "no Quit menu after the Print menu"
send y
sleep 1
[[ $(completed) -eq $jobs0 && -z "$(lpstat -o "$queue" 2>/dev/null)" ]] ||
  fail "opening and closing the port sent a job"

# The reference: the same job into a printer path.
run_print "$work/direct.prn" ""
[[ -s "$work/direct.prn" ]] || fail "nothing written to the printer path"
head -c 2 "$work/direct.prn" | cmp -s - <(printf '\x1b\x40') || fail "no init code first"

# 1. A pipe to lp with -o raw: byte for byte the same.
jobs0=$(completed)
run_print "|lp -d $queue -o raw" ""
wait_job "$jobs0" || fail "the raw job did not complete"
cmp "$out" "$work/direct.prn" || fail "the raw queue got other bytes than the printer path"

# 2. QUILLPT1 unset: a text job to the default destination, in UTF-8.
jobs0=$(completed)
run_print "" ""
wait_job "$jobs0" || fail "the text job did not complete"
iconv -f CP437 -t UTF-8 "$work/direct.prn" >"$work/direct.utf8" || fail "iconv failed"
cmp "$out" "$work/direct.utf8" || fail "the text job is not the stream in UTF-8"
grep -q "café" "$out" || fail "no accented letters in the text job"

# 3. A queue that rejects jobs, and one that does not exist.
cupsreject "$queue" 2>/dev/null || fail "cupsreject failed"
run_print "" " Printer not ready. Press a key"
cupsaccept "$queue" 2>/dev/null
run_print "|lp -d NOSUCHQUEUE$$ -o raw" " Printer not ready. Press a key"

echo "ok"
