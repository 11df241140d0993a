#!/usr/bin/env bash
# The Debian package: cpack builds it from the test build, dpkg installs it,
# the installed quillmate starts in tmux and quits, and its man page is in place.
# Exit 0 pass, 77 skip (the last line says why), anything else fails.
set -uo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${QUIL_BUILD_DIR:-$ROOT/build/test}"

[ "$(id -u)" -eq 0 ] || { echo "not root: cannot install a package"; exit 77; }
command -v dpkg >/dev/null 2>&1 || { echo "dpkg is not installed"; exit 77; }
command -v cpack >/dev/null 2>&1 || { echo "cpack is not installed"; exit 77; }
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed"; exit 77; }
[ -f "$BUILD/CMakeCache.txt" ] || { echo "no build in $BUILD"; exit 77; }

WORK="$(mktemp -d)"
SOCK="quil_deb_$$"
cleanup() {
  tmux -L "$SOCK" kill-server >/dev/null 2>&1 || true
  dpkg -r quillmate >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  tmux -L "$SOCK" capture-pane -p -t quil 2>/dev/null || true
  exit 1
}

(cd "$BUILD" && cpack -G DEB -B "$WORK/pkg" >"$WORK/cpack.log" 2>&1) || { cat "$WORK/cpack.log"; fail "cpack"; }
deb="$(find "$WORK/pkg" -maxdepth 1 -name 'quillmate*.deb' | head -n 1)"
[ -n "$deb" ] || fail "no .deb built"
dpkg -i "$deb" >"$WORK/dpkg.log" 2>&1 || { cat "$WORK/dpkg.log"; fail "dpkg -i"; }
[ -x /usr/bin/quillmate ] || [ -x /usr/local/bin/quillmate ] || fail "no quillmate installed"
BIN="$(command -v quillmate)"
dpkg -L quillmate | grep -q 'man1/quillmate.1' || fail "no man page in the package"

mkdir -p "$WORK/home"
tmux -L "$SOCK" -f /dev/null new-session -d -s quil -x 80 -y 25 \
  "cd '$WORK/home' && QUILDATA='$WORK/home' '$BIN'; echo \$? > '$WORK/exit_code'; sleep 30" ||
  { echo "tmux could not start a session"; exit 77; }
wait_for() {
  local i
  for i in $(seq 1 100); do
    tmux -L "$SOCK" capture-pane -p -t quil 2>/dev/null | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}
wait_for "Press a key" || fail "no title screen"
tmux -L "$SOCK" send-keys -t quil Space
wait_for "Quit" || fail "no menu bar"
tmux -L "$SOCK" send-keys -t quil Escape
wait_for "Quit Quillmate?" || fail "no Quit menu"
tmux -L "$SOCK" send-keys -t quil y
for i in $(seq 1 100); do
  [ -s "$WORK/exit_code" ] && break
  sleep 0.1
done
[ "$(cat "$WORK/exit_code" 2>/dev/null)" = "0" ] || fail "the installed program did not quit with 0"
[ "$(stat -c %s "$WORK/home/quil6.dat" 2>/dev/null)" = "316" ] || fail "no 316-byte settings file"
echo "PASS: package built, installed, started and quit"
