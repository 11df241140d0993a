#!/usr/bin/env bash
# The real binary in tmux at 80 x 25: two marked files with long, lower-case
# names are copied into a subdirectory, and the copies keep those names on disk.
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
printf 'alpha\n' >"$dir/alpha report 2026.txt"
printf 'bravo\n' >"$dir/beta-notes.markdown"
printf 'charlie\n' >"$dir/c.txt"

start_pane "cd '$dir' && QUILDATA='$WORK/cfg' '$BIN'; echo \$? > '$WORK/exit_code'; sleep 30"
wait_for "Press a key" || fail "no title screen"
keys Space
wait_for "C.TXT" || fail "no file list"

# Entries: ".", "..", SUB, ALPHAR~1.TXT, BETA-N~1.MAR, C.TXT. Mark the two long names.
keys Down Down Down Space Down Space
keys f
wait_for "mark files" || fail "no File menu"
keys c
wait_for "Enter path to copy to:" || fail "no destination prompt"
keys -l "$(printf '%s' "$dir/SUB" | tr '/' '\\')"
keys Enter

for _ in $(seq 1 200); do
  if [[ -f "$dir/SUB/beta-notes.markdown" ]] && ! screen | grep -qF "Copying to:"; then break; fi
  sleep 0.05
done
[[ "$(cat "$dir/SUB/alpha report 2026.txt" 2>/dev/null)" == "alpha" ]] || fail "SUB/alpha report 2026.txt"
[[ "$(cat "$dir/SUB/beta-notes.markdown" 2>/dev/null)" == "bravo" ]] || fail "SUB/beta-notes.markdown"
listing=$(cd "$dir/SUB" && ls -A)
expected=$(printf '%s\n' "alpha report 2026.txt" "beta-notes.markdown")
[[ "$listing" == "$expected" ]] || fail "SUB holds: $listing"

keys Escape
wait_for "Quit Quillmate?" || fail "no Quit menu"
keys y
wait_file "$WORK/exit_code" || fail "the program did not quit"
echo "PASS: two long-named files copied into a subdirectory keep their names"
