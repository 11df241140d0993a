#!/usr/bin/env bash
# Printing interrupted, with a printer command (no CUPS needed):
#  - `quillmate print` ended by any signal that ends the program ends its
#    printer command before the command sees the end of its input, so no part
#    of the stream is taken as a whole job.
# Exit 0 pass, 77 skip (the last line says why), anything else fails.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_binary

mkdir -p "$WORK/cfg" "$WORK/files"
# The command tells its process number, takes what comes, and says so once its
# input has ended: a job taken whole.
command="|echo \$\$ >'$WORK/command.pid'; cat >'$WORK/out.prn'; echo whole >'$WORK/whole'"

# Waits (about 10 seconds) until process $1 is gone or a zombie.
gone() {
  local _
  for _ in $(seq 1 100); do
    [[ ! -e /proc/$1 ]] || grep -q '^State:.*Z' "/proc/$1/status" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

for sig in INT TERM HUP QUIT USR1 USR2 ALRM PIPE ABRT SEGV; do
  rm -f "$WORK/command.pid" "$WORK/whole" "$WORK/fifo"
  mkfifo "$WORK/fifo"
  exec 7<>"$WORK/fifo"  # a writer that stays: the print waits for more
  seq 1 100000 >&7 &    # more than the print reads at once
  # No core file of the signals that leave one.
  (ulimit -c 0; exec env QUILLPT1="$command" QUILDATA="$WORK/cfg" "$BIN" print "$WORK/fifo") \
    >/dev/null 2>&1 &
  qpid=$!
  wait_file "$WORK/command.pid" || { kill -KILL "$qpid"; fail "SIG$sig: the printer command did not start"; }
  cpid=$(cat "$WORK/command.pid")
  kill -"$sig" "$qpid"
  { wait "$qpid"; } 2>/dev/null
  code=$?
  exec 7>&-
  [[ $code -eq $((128 + $(kill -l "$sig"))) ]] || fail "SIG$sig: the print exited $code"
  gone "$cpid" || { kill -KILL "$cpid"; fail "SIG$sig: the printer command outlived the print"; }
  [[ ! -e "$WORK/whole" ]] || fail "SIG$sig: the printer command took the cut-off stream as a job"
done

echo "ok"
