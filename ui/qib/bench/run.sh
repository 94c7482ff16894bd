#!/usr/bin/env bash
# Builds everything, then runs the opponent table benchmark under Wine:
#   bash ui/qib/bench/run.sh [NAMES ...]     (default: 1000 10000 100000)
set -euo pipefail
src=$(cd "$(dirname "$0")/../../.." && pwd)
build=${LUMB_BUILD:-$src/build}
bash "$src/tools/setup/build.sh" "$build" >/dev/null
source "$src/tools/setup/display.sh"
"$build/wine-run" "$build/tools/opponent_bench.exe" "$@"
