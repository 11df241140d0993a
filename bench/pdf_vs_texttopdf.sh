#!/usr/bin/env bash
# A text file to a Letter PDF, whole process against whole process, on the GPL
# text repeated to 10 MB and to 100 MB:
#   quillmate print --pdf OUT --media letter FILE     (the settings' defaults)
#   /usr/lib/cups/filter/texttopdf 1 user title 1 "" FILE > OUT  (cups-filters)
#   enscript -q -p - FILE | ps2pdf - OUT               (enscript, ghostscript)
# The tools take turns, after one warm-up run each; each line gives the median
# wall time with the fastest and slowest run, the peak memory (the largest
# process), the PDF's size and pages, and the ratios of the medians. A tool
# that is not installed is left out, and said so.
# Usage: bench/pdf_vs_texttopdf.sh [BUILD_DIR]  (built as Release into
# build/release-bench when not given)
# Environment: SIZES (MB, "10 100"), RUNS (5; 3 at 100 MB and above).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/bench/release_build.sh"
build=$(release_build "${1:-}")
bin=$build/quillmate
[[ -x "$bin" ]] || { echo "no $bin" >&2; exit 1; }
gpl=/usr/share/common-licenses/GPL-3
[[ -r $gpl ]] || { echo "no $gpl to repeat: skipped"; exit 0; }
texttopdf=/usr/lib/cups/filter/texttopdf

# The input and output files are big: they stay in the build directory.
work=$(mktemp -d "$(realpath "$build")/pdf-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/cfg"
export QUILDATA=$work/cfg
unset QUILLPT1 QUILLPT2 QUILPDFFONT

tools=(quillmate)
if [[ -x $texttopdf ]]; then tools+=(texttopdf); else echo "texttopdf is not installed (cups-filters): left out"; fi
if command -v enscript >/dev/null && command -v ps2pdf >/dev/null; then
  tools+=(enscript)
else
  echo "enscript or ps2pdf is not installed (enscript, ghostscript): left out"
fi

# Each tool as a shell runs it: "$1" the input, "$2" the output.
command_of() {
  case $1 in
    quillmate) echo 'exec "$0" print --pdf "$2" --media letter "$1"' ;;
    texttopdf) echo 'exec "$0" 1 user title 1 "" "$1" >"$2" 2>/dev/null' ;;
    enscript) echo 'enscript -q -p - "$1" | ps2pdf - "$2"' ;;
  esac
}
program_of() { case $1 in quillmate) echo "$bin" ;; texttopdf) echo "$texttopdf" ;; *) echo sh ;; esac; }
run_tool() { sh -c "$(command_of "$1")" "$(program_of "$1")" "$2" "$3"; }
# One run: "wall_ms peak_kb".
measure() {
  local t0 t1
  t0=$(date +%s%N)
  /usr/bin/time -o "$work/kb" -f %M sh -c "$(command_of "$1")" "$(program_of "$1")" "$2" "$3"
  t1=$(date +%s%N)
  echo "$(((t1 - t0) / 1000000)) $(tail -n 1 "$work/kb")"
}
stats() { sort -n | awk '{a[NR] = $1} END {m = NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2; print m, a[1], a[NR]}'; }

echo "$(date -u +%F), $(nproc) cores; medians (fastest-slowest) of interleaved runs"
for mb in ${SIZES:-10 100}; do
  runs=${RUNS:-$((mb >= 100 ? 3 : 5))}
  copies=$((mb * 1048576 / $(stat -c %s "$gpl")))
  for ((i = 0; i < copies; i++)); do cat "$gpl"; done >"$work/in.txt"
  for t in "${tools[@]}"; do : >"$work/$t.ms"; : >"$work/$t.kb"; run_tool "$t" "$work/in.txt" "$work/$t.pdf"; done
  for ((r = 0; r < runs; r++)); do
    for t in "${tools[@]}"; do
      read -r ms kb < <(measure "$t" "$work/in.txt" "$work/$t.pdf")
      echo "$ms" >>"$work/$t.ms"
      echo "$kb" >>"$work/$t.kb"
    done
  done
  echo "== $mb MB ($(stat -c %s "$work/in.txt") bytes), $runs runs"
  for t in "${tools[@]}"; do
    read -r m lo hi < <(stats <"$work/$t.ms")
    kb=$(sort -n "$work/$t.kb" | tail -n 1)
    pages=$(pdfinfo "$work/$t.pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')
    echo "$t $m $lo $hi $kb $(stat -c %s "$work/$t.pdf") ${pages:-?}" >>"$work/rows"
    awk -v t="$t" -v m="$m" -v lo="$lo" -v hi="$hi" -v kb="$kb" -v sz="$(stat -c %s "$work/$t.pdf")" \
      -v p="${pages:-?}" 'BEGIN { printf "%-10s %6.2f s (%.2f-%.2f)  peak %5.1f MB  PDF %6.1f MB  %s pages\n",
        t, m / 1000, lo / 1000, hi / 1000, kb / 1024, sz / 1048576, p }'
  done
  awk '$1 == "quillmate" {q = $2; qs = $6} $1 != "quillmate" {o[$1] = $2; os[$1] = $6}
    END { for (t in o) printf "quillmate against %s: %.2fx the time (%.1fx faster), %.2fx the size\n",
      t, q / o[t], o[t] / q, qs / os[t] }' "$work/rows"
  rm -f "$work/rows" "$work"/*.pdf "$work/in.txt"
done
