#!/usr/bin/env bash
# desktop-bench.sh BUILD EXE REPORT DESKTOP [ARGS...]: runs the bench EXE of the
# build's tools folder inside a Wine desktop named DESKTOP, so that what it
# measures is what a user of a desktop waits for, and shows its report as it
# grows. A program started by the desktop's explorer has no console: the bench
# writes its figures to REPORT as well (LUMB_BENCH_OUT), followed here until
# its last line, "end".
set -euo pipefail
build=$1 exe=$2 out=$3 desktop=$4
shift 4
rm -f "$out"
export LUMB_EXE=$build/Lumbreval.exe LUMB_TOOLS=$build/tools
export LUMB_BENCH_OUT=$(WINEPREFIX=$build/wineprefix WINEDEBUG=-all winepath -w "$out" 2>/dev/null)
"$build/wine-run" explorer /desktop=$desktop,1024x768 "$build/tools/$exe" "$@" >/dev/null 2>&1 &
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
