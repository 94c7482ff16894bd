#!/usr/bin/env bash
# Builds everything, then runs the trend window benchmark under Wine:
#   bash ui/trend/bench/run.sh [N ...]     (default: 10000 100000 1000000)
set -euo pipefail
src=$(cd "$(dirname "$0")/../../.." && pwd)
build=${LUMB_BUILD:-$src/build}
bash "$src/tools/setup/build.sh" "$build" >/dev/null
source "$src/tools/setup/display.sh"
"$build/wine-run" "$build/tools/trend_bench.exe" "$@"
