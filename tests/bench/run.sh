#!/usr/bin/env bash
# Builds everything, then times the end of a match to the refreshed window:
#   bash tests/bench/run.sh [N ...]     (default: 10000 100000 1000000)
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${LUMB_BUILD:-$src/build}
bash "$src/tools/setup/build.sh" "$build" >/dev/null
source "$src/tools/setup/display.sh"
bash "$src/tools/desktop-bench.sh" "$build" refresh_bench.exe "$build/refresh-bench.txt" RefreshBench "$@"
