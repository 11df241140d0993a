#!/usr/bin/env bash
# The Debian package: cpack builds it from the test build, dpkg-deb unpacks it
# into a temporary root (nothing is installed on this machine), the files a
# package owes are checked (the lintian override in the package alone, no
# library linked in vain), lintian finds no error when it is installed, and the
# unpacked quillmate starts in tmux and quits.
# Exit 0 pass, 77 skip (the last line says why), anything else fails.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
BUILD="${QUIL_BUILD_DIR:-$E2E_ROOT/build/test}"

command -v dpkg-deb >/dev/null 2>&1 || { echo "dpkg-deb is not installed"; exit 77; }
command -v cpack >/dev/null 2>&1 || { echo "cpack is not installed"; exit 77; }
# cpack finds the package's dependencies with these two.
command -v dpkg-shlibdeps >/dev/null 2>&1 || { echo "dpkg-shlibdeps (dpkg-dev) is not installed"; exit 77; }
command -v file >/dev/null 2>&1 || { echo "file is not installed"; exit 77; }
command -v readelf >/dev/null 2>&1 || { echo "readelf (binutils) is not installed"; exit 77; }
need_tmux
[ -f "$BUILD/CMakeCache.txt" ] || { echo "no build in $BUILD"; exit 77; }

(cd "$BUILD" && cpack -G DEB -B "$WORK/pkg" >"$WORK/cpack.log" 2>&1) || { cat "$WORK/cpack.log"; fail "cpack"; }
# dpkg-shlibdeps warns of a library linked in vain (libformw once was).
if grep -q "useless dependency" "$WORK/cpack.log"; then
  grep "useless dependency" "$WORK/cpack.log"
  fail "the binary links a library it does not use"
fi
deb="$(find "$WORK/pkg" -maxdepth 1 -name 'quillmate*.deb' | head -n 1)"
[ -n "$deb" ] || fail "no .deb built"
ROOTFS="$WORK/root"
dpkg-deb -x "$deb" "$ROOTFS" || fail "dpkg-deb -x"
DOC="$ROOTFS/usr/share/doc/quillmate"

# The files of the package and what they must hold.
[ -x "$ROOTFS/usr/bin/quillmate" ] || fail "no usr/bin/quillmate in the package"
file "$ROOTFS/usr/bin/quillmate" | grep -q ', stripped' || fail "the binary is not stripped"
gzip -t "$ROOTFS/usr/share/man/man1/quillmate.1.gz" 2>/dev/null || fail "no gzipped man page"
zcat "$ROOTFS/usr/share/man/man1/quillmate.1.gz" | grep -q '^\.SH SYNOPSIS' || fail "man page without SYNOPSIS"
cmp -s "$DOC/copyright" "$E2E_ROOT/LICENSE" || fail "copyright file is not LICENSE"
# The lintian override is there only for the ncurses linked in, and only in the
# package: cmake --install leaves it out.
override="$ROOTFS/usr/share/lintian/overrides/quillmate"
if readelf -d "$ROOTFS/usr/bin/quillmate" | grep -q 'NEEDED.*libncursesw'; then
  [ ! -e "$override" ] || fail "a lintian override for an ncurses that is not linked in"
else
  grep -q '^quillmate: embedded-library ncurses' "$override" 2>/dev/null ||
    fail "no lintian override for the ncurses linked in"
fi
cmake --install "$BUILD" --prefix "$WORK/local" >"$WORK/install.log" 2>&1 ||
  { cat "$WORK/install.log"; fail "cmake --install"; }
[ -x "$WORK/local/bin/quillmate" ] || fail "cmake --install put no bin/quillmate"
[ ! -e "$WORK/local/share/lintian" ] || fail "cmake --install put a lintian override in the prefix"
version="$(dpkg-deb -f "$deb" Version)"
top="$(zcat "$DOC/changelog.gz" 2>/dev/null | head -n 1)"
[[ "$top" == "quillmate ($version) "* ]] || fail "changelog starts '$top', not version $version"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 1 ] || fail "no extended description"
if command -v lintian >/dev/null 2>&1; then
  # lintian exits non-zero on an error; its warnings are shown, not failed on.
  lintian --fail-on error "$deb" >"$WORK/lintian.log" 2>&1 || { cat "$WORK/lintian.log"; fail "lintian errors"; }
fi

# The PDF module is in the package, stripped, depended on through the package's
# dependencies, and found by the unpacked program beside its bin/.
module="$(find "$ROOTFS/usr/lib" -name quillmate-pdf.so -path '*/quillmate/*' | head -n 1)"
[ -f "$module" ] || fail "no quillmate/quillmate-pdf.so under usr/lib in the package"
file "$module" | grep -q ', stripped' || fail "the PDF module is not stripped"
dpkg-deb -f "$deb" Depends | grep -q 'libcairo2' || fail "the package does not depend on cairo"
if ! readelf -d "$ROOTFS/usr/bin/quillmate" | grep -q 'NEEDED.*libcairo'; then :; else
  fail "the program itself links cairo: a start would load it"
fi
printf 'one page\n' >"$WORK/one.txt"
if [ -e /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf ]; then
  "$ROOTFS/usr/bin/quillmate" print --media a4 --pdf "$WORK/one.pdf" "$WORK/one.txt" \
    >"$WORK/pdf.log" 2>&1 || { cat "$WORK/pdf.log"; fail "the unpacked program made no PDF"; }
  head -c 5 "$WORK/one.pdf" | grep -q '%PDF-' || fail "the unpacked program's PDF is not a PDF"
fi
# Without the module a PDF fails with that reason, and nothing else changes.
mkdir -p "$WORK/bare/bin"
cp "$ROOTFS/usr/bin/quillmate" "$WORK/bare/bin/"
"$WORK/bare/bin/quillmate" print --pdf "$WORK/none.pdf" "$WORK/one.txt" >"$WORK/bare.log" 2>&1 &&
  fail "a PDF without its module succeeded"
grep -q 'quillmate-pdf.so is not installed' "$WORK/bare.log" ||
  { cat "$WORK/bare.log"; fail "no reason for the missing PDF module"; }
[ ! -e "$WORK/none.pdf" ] || fail "a PDF was left without its module"

# The unpacked program runs: title, menu bar, Quit, its settings file written.
mkdir -p "$WORK/home"
start_pane "cd '$WORK/home' && QUILDATA='$WORK/home' '$ROOTFS/usr/bin/quillmate'; echo \$? > '$WORK/exit_code'; sleep 30"
wait_for "Press a key" || fail "no title screen"
keys Space
wait_for "Quit" || fail "no menu bar"
keys Escape
wait_for "Quit Quillmate?" || fail "no Quit menu"
keys y
wait_file "$WORK/exit_code" || fail "the unpacked program did not end after Y"
[ "$(cat "$WORK/exit_code")" = "0" ] || fail "the unpacked program did not quit with 0"
[ "$(stat -c %s "$WORK/home/quil6.dat" 2>/dev/null)" = "316" ] || fail "no 316-byte settings file"
echo "PASS: built, unpacked, checked$(command -v lintian >/dev/null && echo ", lintian clean"), run and quit"
