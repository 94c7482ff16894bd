#!/usr/bin/env bash
# Builds everything, then times the trend window from outside, with the
# program inside a Wine desktop:
#   bash ui/trend/bench/outside.sh [N ...]     (default: 10000 1000000)
set -euo pipefail
src=$(cd "$(dirname "$0")/../../.." && pwd)
build=${LUMB_BUILD:-$src/build}
bash "$src/tools/setup/build.sh" "$build" >/dev/null
source "$src/tools/setup/display.sh"
bash "$src/tools/desktop-bench.sh" "$build" trend_outside_bench.exe "$build/trend-outside-bench.txt" TrendBench "$@"
