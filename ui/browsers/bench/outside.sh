#!/usr/bin/env bash
# Builds everything, then measures the history window from outside, with the
# program inside a Wine desktop:
#   bash ui/browsers/bench/outside.sh [N ...]     (default: 10000 1000000)
# The databases lie in the Wine temporary folder of the build tree and are
# removed after each size.
set -euo pipefail
src=$(cd "$(dirname "$0")/../../.." && pwd)
build=${LUMB_BUILD:-$src/build}
bash "$src/tools/setup/build.sh" "$build" >/dev/null
source "$src/tools/setup/display.sh"
bash "$src/tools/desktop-bench.sh" "$build" history_outside_bench.exe "$build/history-outside-bench.txt" HistoryBench "$@"
