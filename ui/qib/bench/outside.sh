#!/usr/bin/env bash
# Builds everything, then measures from outside what a user waits for, with
# the program inside a Wine desktop:
#   bash ui/qib/bench/outside.sh [NAMES ...]     (default: 1000 100000)
# The databases lie in the Wine temporary folder of the build tree and are
# removed after each size.
set -euo pipefail
src=$(cd "$(dirname "$0")/../../.." && pwd)
build=${LUMB_BUILD:-$src/build}
bash "$src/tools/setup/build.sh" "$build" >/dev/null
source "$src/tools/setup/display.sh"
out=$build/opponent-outside-bench.txt
rm -f "$out"
export LUMB_EXE=$build/Lumbreval.exe LUMB_TOOLS=$build/tools
# A program started by the desktop's explorer has no console: the bench
# writes its figures to a file as well, followed here until its last line.
export LUMB_BENCH_OUT=$(WINEPREFIX=$build/wineprefix WINEDEBUG=-all winepath -w "$out" 2>/dev/null)
"$build/wine-run" explorer /desktop=OpponentBench,1024x768 "$build/tools/opponent_outside_bench.exe" "$@" >/dev/null 2>&1 &
desk=$!
shown=0
while kill -0 $desk 2>/dev/null; do
  if [ -f "$out" ]; then
    lines=$(wc -l <"$out")
    if [ "$lines" -gt "$shown" ]; then sed -n "$((shown + 1)),${lines}p" "$out"; shown=$lines; fi
    grep -qx end "$out" && break
  fi
  sleep 1
done
kill $desk 2>/dev/null || true
