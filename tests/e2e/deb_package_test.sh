#!/usr/bin/env bash
# The Debian package: cpack builds it from the test build, dpkg installs it,
# the installed quillmate starts in tmux and quits, and its man page is in place.
# Exit 0 pass, 77 skip (the last line says why), anything else fails.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
BUILD="${QUIL_BUILD_DIR:-$E2E_ROOT/build/test}"

[ "$(id -u)" -eq 0 ] || { echo "not root: cannot install a package"; exit 77; }
command -v dpkg >/dev/null 2>&1 || { echo "dpkg is not installed"; exit 77; }
command -v cpack >/dev/null 2>&1 || { echo "cpack is not installed"; exit 77; }
need_tmux
[ -f "$BUILD/CMakeCache.txt" ] || { echo "no build in $BUILD"; exit 77; }
trap 'dpkg -r quillmate >/dev/null 2>&1 || true; e2e_cleanup' EXIT

(cd "$BUILD" && cpack -G DEB -B "$WORK/pkg" >"$WORK/cpack.log" 2>&1) || { cat "$WORK/cpack.log"; fail "cpack"; }
deb="$(find "$WORK/pkg" -maxdepth 1 -name 'quillmate*.deb' | head -n 1)"
[ -n "$deb" ] || fail "no .deb built"
dpkg -i "$deb" >"$WORK/dpkg.log" 2>&1 || { cat "$WORK/dpkg.log"; fail "dpkg -i"; }
INSTALLED="$(command -v quillmate)" || fail "no quillmate on PATH after dpkg -i"
dpkg -L quillmate | grep -q 'man1/quillmate.1' || fail "no man page in the package"

mkdir -p "$WORK/home"
start_pane "cd '$WORK/home' && QUILDATA='$WORK/home' '$INSTALLED'; echo \$? > '$WORK/exit_code'; sleep 30"
wait_for "Press a key" || fail "no title screen"
keys Space
wait_for "Quit" || fail "no menu bar"
keys Escape
wait_for "Quit Quillmate?" || fail "no Quit menu"
keys y
wait_file "$WORK/exit_code" || fail "the installed program did not end after Y"
[ "$(cat "$WORK/exit_code")" = "0" ] || fail "the installed program did not quit with 0"
[ "$(stat -c %s "$WORK/home/quil6.dat" 2>/dev/null)" = "316" ] || fail "no 316-byte settings file"
echo "PASS: package built, installed, started and quit"
