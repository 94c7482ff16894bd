#!/usr/bin/env bash
# Builds everything, then times an opponent's page from outside, with the
# program inside a Wine desktop:
#   bash ui/qib/bench/page_outside.sh [ROWS ...]     (default: 1000000 5000000)
# The databases lie in the Wine temporary folder of the build tree and are
# removed after each size.
set -euo pipefail
src=$(cd "$(dirname "$0")/../../.." && pwd)
build=${LUMB_BUILD:-$src/build}
bash "$src/tools/setup/build.sh" "$build" >/dev/null
source "$src/tools/setup/display.sh"
bash "$src/tools/desktop-bench.sh" "$build" opponent_page_outside_bench.exe "$build/opponent-page-bench.txt" PageBench "$@"
