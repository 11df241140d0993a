#!/usr/bin/env bash
# The real binary in tmux at 80 x 25: two marked files are copied into a
# subdirectory through the File menu, and the copies are checked on disk. Once
# with 8.3 names, once with long, lower-case names, which the copies keep.
# Exit 0 pass, 77 skip, anything else fail.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_tmux
need_binary

# copy_case FIRST SECOND THIRD: three files that the list shows in this order
# after ".", ".." and SUB; the first and the third are marked and copied into
# SUB, which then holds exactly those two, under the same names and bytes.
copy_case() {
  local first=$1 second=$2 third=$3 dir="" name _
  # A directory whose name is already an 8.3 name, so it can be typed as is.
  for _ in 1 2 3 4 5 6 7 8; do
    name="QM$(printf '%06d' $(((RANDOM * 32768 + RANDOM) % 1000000)))"
    if mkdir "$WORK/$name" 2>/dev/null; then dir="$WORK/$name"; break; fi
  done
  [[ -n "$dir" ]] || fail "cannot make a work directory"
  mkdir -p "$dir/SUB" "$WORK/cfg"
  printf 'alpha\n' >"$dir/$first"
  printf 'bravo\n' >"$dir/$second"
  printf 'charlie\n' >"$dir/$third"
  rm -f "$WORK/exit_code"

  start_pane "cd '$dir' && QUILDATA='$WORK/cfg' '$BIN'; echo \$? > '$WORK/exit_code'; sleep 30"
  wait_for "Press a key" || fail "no title screen"
  keys Space
  wait_for "SUB" || fail "no file list"

  keys Down Down Down Space Down Down Space
  keys f
  wait_for "mark files" || fail "no File menu"
  keys c
  wait_for "Enter path to copy to:" || fail "no destination prompt"
  # The destination counts from the root of C:, the host root.
  keys -l "$(printf '%s' "$dir/SUB" | tr '/' '\\')"
  keys Enter

  for _ in $(seq 1 200); do
    if [[ -f "$dir/SUB/$first" && -f "$dir/SUB/$third" ]] && ! screen | grep -qF "Copying to:"; then
      break
    fi
    sleep 0.05
  done
  [[ "$(cat "$dir/SUB/$first" 2>/dev/null)" == "alpha" ]] || fail "SUB/$first"
  [[ "$(cat "$dir/SUB/$third" 2>/dev/null)" == "charlie" ]] || fail "SUB/$third"
  local listing expected
  listing=$(cd "$dir/SUB" && ls -A)
  expected=$(printf '%s\n' "$first" "$third" | sort)
  [[ "$listing" == "$expected" ]] || fail "SUB holds: $listing"
  [[ "$(cat "$dir/$first")" == "alpha" ]] || fail "the source $first changed"

  keys Escape
  wait_for "Quit Quillmate?" || fail "no Quit menu"
  keys y
  wait_file "$WORK/exit_code" || fail "the program did not quit"
  tmux -S "$SOCK" kill-session -t quil 2>/dev/null
}

copy_case A.TXT B.TXT C.TXT
# Listed as ALPHAR~1.TXT, BETA-N~1.MAR, GAMMA-~1.TEX.
copy_case "alpha report 2026.txt" "beta-notes.markdown" "gamma-notes.text"
echo "PASS: marked files copied into a subdirectory, long names kept"
