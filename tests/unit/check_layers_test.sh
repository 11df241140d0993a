#!/usr/bin/env bash
# scripts/check_layers on small source trees: each row is one file with one
# include, whether the check lets it pass, and for some failures a text the
# report must hold.
set -uo pipefail
CHECK="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/check_layers"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# file | include line | expected: pass or fail | text of the report
rows=(
  'start/main_loop.cpp|#include "start/settings_file.h"|pass'
  'main.cpp|#include "start/main_loop.h"|pass'
  'start/batch_print.cpp|#include "start/settings_file.h"|pass'
  'print/job.cpp|#include "start/settings_file.h"|fail'
  'files/list.cpp|#include "state/program_state.h"|pass'
  'print/job.cpp|#include "screen/windows.h"|pass'
  'screen/windows.cpp|#include "platform/video.h"|pass'
  'screen/windows.cpp|#include "state/program_state.h"|pass'
  'screen/windows.cpp|#include "input.h"|pass'
  'platform/video.cpp|#include "platform/dos.h"|pass'
  'platform/video.cpp|#include <vector>|pass'
  'files/list.cpp|// #include "start/main_loop.h"|pass'
  'files/list.cpp|#include "start/main_loop.h"|fail'
  'state/program_state.h|#include "start/settings_file.h"|fail'
  'state/selection.h|#include "platform/dos.h"|pass'
  'state/selection.h|#include "screen/windows.h"|fail|src/state/ includes only state/ and platform/'
  'state/selection.h|#include "files/dir_scan.h"|fail|src/state/ includes only state/ and platform/'
  'help/info.cpp|#include <start/main_loop.h>|fail'
  'platform/video.cpp|#include "state/program_state.h"|fail'
  'platform/dos.cpp|#  include "screen/windows.h"|fail'
  'screen/windows.cpp|#include "files/dir_scan.h"|fail'
  'screen/input.cpp|#include "start/main_loop.h"|fail'
  'screen/input.cpp|#include "../print/job.h"|fail'
  'print/job.cpp|#include "print/layout.h"|pass'
  'help/info.cpp|#include "platform/video.h"|pass'
  'start/main_loop.cpp|#include "print/job.h"|pass'
  'main.cpp|#include "files/dir_scan.h"|pass'
  'print/job.cpp|#include "files/dir_scan.h"|fail|src/print/ includes src/files/'
  'files/list.cpp|#include "print/job.h"|fail|src/files/ includes src/print/'
  'settings/colours.cpp|#include "../files/dir_scan.h"|fail|src/settings/ includes src/files/'
  'find/search.cpp|#include "viewer/window.h"|fail|src/find/ includes src/viewer/'
)

failures=0
for row in "${rows[@]}"; do
  IFS='|' read -r file include expected text <<<"$row"
  src="$WORK/src"
  rm -rf "$src"
  for h in start/main_loop.h start/settings_file.h state/program_state.h platform/video.h \
           platform/dos.h screen/windows.h screen/input.h files/dir_scan.h print/job.h \
           print/layout.h viewer/window.h; do
    mkdir -p "$src/$(dirname "$h")"
    echo "#pragma once" >"$src/$h"
  done
  mkdir -p "$src/$(dirname "$file")"
  printf '%s\n' "$include" >>"$src/$file"
  if out="$("$CHECK" "$src" 2>&1)"; then got=pass; else got=fail; fi
  if [ "$got" != "$expected" ]; then
    echo "FAIL: $file with '$include': $got, expected $expected"
    [ -n "$out" ] && printf '    %s\n' "$out"
    failures=$((failures + 1))
  elif [ "$got" = fail ] && ! grep -q "^src/$file:[0-9]*: includes " <<<"$out"; then
    echo "FAIL: $file with '$include': the report does not name src/$file: $out"
    failures=$((failures + 1))
  elif [ -n "$text" ] && ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL: $file with '$include': the report does not say '$text': $out"
    failures=$((failures + 1))
  fi
done
[ $failures -eq 0 ] && echo "PASS: ${#rows[@]} cases"
[ $failures -eq 0 ]
