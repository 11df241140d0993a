#!/usr/bin/env bash
# The real binary in tmux at 80 x 25: two marked files are copied into a
# subdirectory through the File menu, and the copies are checked on disk.
# Exit 0 pass, 77 skip, anything else fail.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_tmux
need_binary

# A directory whose name is already an 8.3 name, so it can be typed as is.
dir=""
for _ in 1 2 3 4 5 6 7 8; do
  name="QM$(printf '%06d' $(((RANDOM * 32768 + RANDOM) % 1000000)))"
  if mkdir "$WORK/$name" 2>/dev/null; then dir="$WORK/$name"; break; fi
done
[[ -n "$dir" ]] || fail "cannot make a work directory"
mkdir "$dir/SUB" "$WORK/cfg"
printf 'alpha\n' >"$dir/A.TXT"
printf 'bravo\n' >"$dir/B.TXT"
printf 'charlie\n' >"$dir/C.TXT"

start_pane "cd '$dir' && QUILDATA='$WORK/cfg' '$BIN'; echo \$? > '$WORK/exit_code'; sleep 30"
wait_for "Press a key" || fail "no title screen"
keys Space
wait_for "C.TXT" || fail "no file list"

# Entries: "." and ".." (not a drive root), SUB, A.TXT, B.TXT, C.TXT. Mark A and C.
keys Down Down Down Space Down Down Space
keys f
wait_for "mark files" || fail "no File menu"
keys c
wait_for "Enter path to copy to:" || fail "no destination prompt"
# The destination counts from the root of C:, the host root.
keys -l "$(printf '%s' "$dir/SUB" | tr '/' '\\')"
keys Enter

for _ in $(seq 1 200); do
  if [[ -f "$dir/SUB/A.TXT" && -f "$dir/SUB/C.TXT" ]] && ! screen | grep -qF "Copying to:"; then
    break
  fi
  sleep 0.05
done
[[ "$(cat "$dir/SUB/A.TXT" 2>/dev/null)" == "alpha" ]] || fail "SUB/A.TXT"
[[ "$(cat "$dir/SUB/C.TXT" 2>/dev/null)" == "charlie" ]] || fail "SUB/C.TXT"
[[ ! -e "$dir/SUB/B.TXT" ]] || fail "B.TXT was not marked but was copied"
[[ "$(cat "$dir/A.TXT")" == "alpha" ]] || fail "the source A.TXT changed"

keys Escape
wait_for "Quit Quillmate?" || fail "no Quit menu"
keys y
wait_file "$WORK/exit_code" || fail "the program did not quit"
echo "PASS: two marked files copied into a subdirectory"
