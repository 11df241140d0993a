#!/usr/bin/env bash
# The PDF printer, end to end, read back with poppler's tools:
#  - `quillmate print --pdf` gives as many pages as `--count` says, in every
#    print mode, with and without the header, compressed and not;
#  - pdftotext gives back the printed stream's lines: a code page 437 file, a
#    UTF-8 file with Greek, Cyrillic and CJK, a file of box lines;
#  - a box's vertical line, rendered, has no gap between its rows;
#  - Letter and A4 sheets (--media, PAPERSIZE); a pdf:PATH printer port;
#  - an output that cannot be written, a font that cannot be found, a job
#    killed midway: the message, exit 1, nothing left under the name;
#  - Redirect to file with a name ending in .PDF, in the program under tmux,
#    and its message when the file cannot be made.
# Exit 0 pass, 77 skip (the last line says why), anything else fail.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_binary
for tool in pdfinfo pdftotext pdftoppm iconv fc-list; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed (poppler-utils)"; exit 77; }
done
fc-list "DejaVu Sans Mono" | grep -q . || { echo "DejaVu Sans Mono is not installed (fonts-dejavu-core)"; exit 77; }

unset QUILLPT1 QUILLPT2 QUILPDFFONT
export QUILDATA="$WORK/cfg" PAPERSIZE=letter
mkdir -p "$QUILDATA" "$WORK/files"
F="$WORK/files"
pages() { pdfinfo "$1" 2>/dev/null | awk '/^Pages:/ {print $2}'; }
# The lines of a text, blanks squeezed, empty lines, CR and form feeds left out.
lines() { tr -d '\r\f' | sed 's/[[:space:]]\+/ /g; s/^ //; s/ $//' | grep -v '^$'; }

# Prose with runs of blank lines, a form feed and an over-long line.
awk 'BEGIN {
  for (i = 1; i <= 230; i++) {
    if (i % 17 == 0) print ""
    if (i % 40 == 0) { print ""; print ""; print "" }
    if (i == 100) printf "\f"
    printf "Line %d of the prose, with a few words more to make it longer.\n", i
  }
  for (j = 0; j < 40; j++) printf "long "
  print ""
}' >"$F/prose.txt"

# 1. The page count of every mode, header and compress on and off.
for header in --header --no-header; do
  for compress in --compress --no-compress; do
    counts=$("$BIN" print --count $header $compress "$F/prose.txt") || fail "--count failed"
    for mode in 0 1 2 3; do
      want=$(printf '%s\n' "$counts" | awk -v m="mode $mode:" 'index($0, m) == 1 {print $3}')
      "$BIN" print --pdf "$WORK/m.pdf" --mode $mode $header $compress "$F/prose.txt" ||
        fail "printing mode $mode $header $compress to a PDF failed"
      got=$(pages "$WORK/m.pdf")
      [[ -n $want && $got == "$want" ]] ||
        fail "mode $mode $header $compress: $got pages, --count says $want"
    done
  done
done
echo "page counts equal --count in 16 layouts"

# 2. The printed lines come back as text.
check_text() {  # FILE ENCODING: the PDF's lines are the stream's
  local file=$1 enc=$2
  "$BIN" print --header -o "$WORK/raw.prn" "$file" || fail "the raw print of $file failed"
  "$BIN" print --header --pdf "$WORK/t.pdf" "$file" || fail "the PDF print of $file failed"
  iconv -f "$enc" -t UTF-8 "$WORK/raw.prn" | lines >"$WORK/want.txt"
  pdftotext -layout "$WORK/t.pdf" - | lines >"$WORK/got.txt"
  diff "$WORK/want.txt" "$WORK/got.txt" >"$WORK/diff.txt" ||
    fail "pdftotext differs from the stream for $file: $(head -20 "$WORK/diff.txt")"
}
printf '\xC9\xCD\xCD\xBB caf\x82 \x84\x94\x81 \xE1\xE0\n\xBA\x8E \xBA \xB0\xB1\xB2\xDB\n\xC8\xCD\xCD\xBC \x9C5 \xAB\n' >"$F/cp437.txt"
check_text "$F/cp437.txt" CP437
printf 'Ελληνικά: αβγ δέλτα\nРусский: привет, мир\n中文：你好，世界 日本語\nmixed: aΩб中z\n' >"$F/utf8.txt"
check_text "$F/utf8.txt" UTF-8
printf '┌────┬────┐ ╔══╗\n│ ab │ cd │ ║  ║\n├────┼────┤ ╠══╣\n│    │    │ ║  ║\n│    │    │ ║  ║\n└────┴────┘ ╚══╝\n' >"$F/box.txt"
check_text "$F/box.txt" UTF-8
echo "pdftotext gives back code page 437, UTF-8 and box lines"

# 3. The box's left line, rendered at 300 dpi: a column of pixels through its
# middle is dark from the first row's centre to the last one's; one inside the
# box is light there. Letter, 81 columns, 30 lines (lines wider apart than a
# font's box glyphs reach): cells of 576/81.5 by 720/30.5 points from (18, 36);
# the box is on rows 1 to 6.
"$BIN" print --no-header --mode 0 -l 30 --skip 0 --pdf "$WORK/box.pdf" "$F/box.txt" || fail "the box PDF failed"
column_pixels() {  # COLUMN FROM TO: the light and dark pixels down the column's middle, rows FROM to TO
  local x y0 y1
  read -r x y0 y1 < <(awk -v c="$1" -v a="$2" -v b="$3" 'BEGIN {
    cw = 576 / 81.5; lh = 720 / 30.5; k = 300 / 72
    printf "%d %d %d\n", (18 + (c + 0.5) * cw) * k, (36 + a * lh) * k, (36 + b * lh) * k }')
  pdftoppm -r 300 -gray -f 1 -l 1 -x "$x" -y "$y0" -W 1 -H $((y1 - y0)) "$WORK/box.pdf" >"$WORK/col.pgm" ||
    fail "pdftoppm failed"
  tail -c $((y1 - y0)) "$WORK/col.pgm" | od -An -tu1 -v |
    awk '{ for (i = 1; i <= NF; i++) if ($i < 128) dark++; else light++ } END { printf "%d %d\n", light, dark }'
}
read -r light dark < <(column_pixels 0 1.5 6.5)
[[ $light -eq 0 && $dark -gt 100 ]] || fail "the box's left line has $light light pixels between its rows"
read -r light dark < <(column_pixels 1 3.8 6.2)  # blank cells, between the lines of rows 3 and 6
[[ $dark -eq 0 && $light -gt 50 ]] || fail "inside the box $dark pixels are dark: the cells are not where they should be"
echo "a box's vertical line has no gap between rows"

# 4. The sheet.
size() { pdfinfo "$1" | awk '/^Page size:/ {print $3 "x" $5}'; }
"$BIN" print --media a4 --pdf "$WORK/a4.pdf" "$F/box.txt" || fail "--media a4 failed"
[[ $(size "$WORK/a4.pdf") == 595x842 ]] || fail "--media a4 gives $(size "$WORK/a4.pdf")"
PAPERSIZE=a4 "$BIN" print -o "$WORK/A4.PDF" "$F/box.txt" || fail "PAPERSIZE=a4 failed"
[[ $(size "$WORK/A4.PDF") == 595x842 ]] || fail "PAPERSIZE=a4 gives $(size "$WORK/A4.PDF")"
"$BIN" print --media letter --pdf "$WORK/letter.pdf" "$F/box.txt" || fail "--media letter failed"
[[ $(size "$WORK/letter.pdf") == 612x792 ]] || fail "--media letter gives $(size "$WORK/letter.pdf")"
echo "Letter and A4 sheets"

# A printer port that is a PDF file: each job replaces it.
QUILLPT1="pdf:$WORK/port.pdf" "$BIN" print --mode 1 "$F/prose.txt" || fail "the pdf: port failed"
want=$("$BIN" print --count "$F/prose.txt" | awk '/^mode 1:/ {print $3}')
[[ $(pages "$WORK/port.pdf") == "$want" ]] || fail "the pdf: port gave $(pages "$WORK/port.pdf") pages, not $want"
QUILLPT1="pdf:$WORK/port.pdf" "$BIN" print --mode 1 "$F/box.txt" || fail "the pdf: port failed again"
[[ $(pages "$WORK/port.pdf") == 1 ]] || fail "the second job did not replace the port's PDF"
echo "a pdf: printer port"

# 5. Failures leave nothing behind.
mkdir "$WORK/out"
"$BIN" print --pdf "$WORK/missing/x.pdf" "$F/box.txt" 2>"$WORK/err" && fail "a missing directory printed"
grep -qxF "quillmate: $WORK/missing/x.pdf: No such file or directory" "$WORK/err" ||
  fail "the message for a missing directory: $(cat "$WORK/err")"
printf 'old' >"$WORK/out/keep.pdf"
QUILPDFFONT="No Such Font Family" "$BIN" print --pdf "$WORK/out/keep.pdf" "$F/box.txt" 2>"$WORK/err" &&
  fail "a missing font printed"
grep -qF "quillmate: $WORK/out/keep.pdf: no font \"No Such Font Family\"" "$WORK/err" ||
  fail "the message for a missing font: $(cat "$WORK/err")"
[[ $(cat "$WORK/out/keep.pdf") == old ]] || fail "a failed job changed the existing file"
mkfifo "$WORK/fifo"
(printf 'begun\n'; sleep 20) >"$WORK/fifo" &
feeder=$!
"$BIN" print --pdf "$WORK/out/killed.pdf" "$WORK/fifo" &
printer=$!
sleep 1
kill -9 "$printer"
wait "$printer" 2>/dev/null
kill "$feeder" 2>/dev/null
[[ $(ls -A "$WORK/out") == keep.pdf ]] || fail "a failed or killed job left: $(ls -A "$WORK/out")"
echo "failures: the message, exit 1, nothing left behind"

# 6. Redirect to file in the program: a name ending in .PDF writes a PDF of
# the file under the cursor; the program runs with a private HOME, in the
# script's own tmux server.
need_tmux
await() { wait_for "$1" || fail "$2"; }
mkdir -p "$WORK/home" "$WORK/dir"
cp "$F/prose.txt" "$WORK/dir/prose.txt"
want=$("$BIN" print --count "$WORK/dir/prose.txt" | awk '/^mode 0:/ {print $3}')
start_pane "cd '$WORK/dir' && env -i PATH='$PATH' HOME='$WORK/home' TERM=xterm-256color PAPERSIZE=a4 QUILDATA='$WORK/cfg' '$BIN'; sleep 30"
await "Press a key" "no title screen"
keys Space
await "PROSE.TXT" "the file list does not show PROSE.TXT"
# A directory that is not there: the printer is not ready, and says why.
keys Down Down p
await "[R]edirect to file" "no Print menu"
keys r
await "Enter Filename to Redirect" "no redirect prompt"
keys "NOWHERE/X.PDF" Enter
await "Printer not ready. Press a key" "no not-ready message for a missing directory"
await "NOWHERE/X.PDF: No such file or directory" "the message does not say why"
sleep 1  # the error tone sounds (0.2 s) before the key is awaited
keys Space
for _ in $(seq 1 50); do screen | grep -qF "Printer not ready" || break; sleep 0.1; done
keys p
await "[R]edirect to file" "no Print menu"
keys r
await "Enter Filename to Redirect" "no redirect prompt"
keys "OUT.PDF" Enter
for _ in $(seq 1 100); do [[ -s "$WORK/dir/OUT.PDF" ]] && break; sleep 0.1; done
await "OUT.PDF" "the list does not show OUT.PDF"
[[ $(pages "$WORK/dir/OUT.PDF") == "$want" ]] ||
  fail "the redirect PDF has $(pages "$WORK/dir/OUT.PDF") pages, --count says $want"
[[ $(size "$WORK/dir/OUT.PDF") == 595x842 ]] || fail "the redirect PDF is not on A4"
keys Escape
await "Quit Quillmate?" "Esc did not open the Quit menu"
keys y
echo "ok"
