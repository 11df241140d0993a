#!/usr/bin/env bash
# Printing interrupted, with a printer command (no CUPS needed):
#  - `quillmate print` ended by any signal that ends the program ends its
#    printer command before the command sees the end of its input, so no part
#    of the stream is taken as a whole job;
#  - on the screen, a printer that takes nothing shows the job's status box,
#    Esc brings the abort question at once and Esc there ends the job and its
#    command; SIGTERM and SIGHUP end the program at once.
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

need_tmux
for i in $(seq 1 30000); do echo "line $i of a file too big for a pipe"; done >"$WORK/files/BIG.TXT"
# A printer that takes nothing (in a script: the pane's shell expands no $$).
printf 'echo $$ >"%s"\nexec sleep 1000\n' "$WORK/command.pid" >"$WORK/stalled.sh"
# Starts the program on BIG.TXT with the stalled printer and prints it; its
# exit status lands in a file, and the pane goes with it.
print_stalled() {
  rm -f "$WORK/command.pid" "$WORK/quillmate.pid" "$WORK/exit_code"
  start_pane "cd '$WORK/files' && QUILLPT1='|exec sh $WORK/stalled.sh' QUILDATA='$WORK/cfg' TERM=xterm sh -c 'echo \$\$ >\"$WORK/quillmate.pid\"; exec \"$BIN\"'; echo \$? >'$WORK/exit_code'"
  wait_for "Press a key" || fail "no title screen"
  keys Space
  wait_for "BIG.TXT" || fail "no file list"
  keys Down Down  # past "." and ".."
  keys p
  wait_for "Preview" || fail "no Print menu"
  keys p
  sleep 0.2
  keys Enter
  wait_for " Printing. Press [Esc] to abort" || fail "no status box while the printer takes nothing"
  wait_file "$WORK/command.pid" || fail "the printer command did not start"
}

print_stalled
sleep 0.5  # the pipe is full: the job waits for the printer
keys Escape
wait_for "[Esc] Abort ALL" || fail "Esc brought no abort question while the printer waited"
keys Escape
for _ in $(seq 1 100); do
  screen | grep -qF -e "Abort ALL" -e "Printing." || break
  sleep 0.1
done
screen | grep -qF -e "Abort ALL" -e "Printing." && fail "the job did not end at the abort"
screen | grep -q "Printer not ready" && fail "an abort told as a printer fault"
gone "$(cat "$WORK/command.pid")" || fail "the printer command outlived the aborted job"
sleep 0.5  # the completion tone: keys typed during it are not commands
keys Escape
wait_for "Quit Quillmate?" || fail "no Quit menu"
keys y
wait_file "$WORK/exit_code" && [[ $(cat "$WORK/exit_code") == 0 ]] || fail "did not quit with 0"

for sig in TERM HUP; do
  print_stalled
  sleep 0.5
  start=$SECONDS
  kill -"$sig" "$(cat "$WORK/quillmate.pid")"
  wait_file "$WORK/exit_code" || fail "SIG$sig did not end the program"
  [[ $((SECONDS - start)) -le 5 ]] || fail "SIG$sig took $((SECONDS - start)) s to end the program"
  [[ $(cat "$WORK/exit_code") == $((128 + $(kill -l "$sig"))) ]] ||
    fail "SIG$sig: the program exited $(cat "$WORK/exit_code")"
  gone "$(cat "$WORK/command.pid")" || fail "SIG$sig: the printer command outlived the program"
done
echo "ok"
