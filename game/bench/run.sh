#!/usr/bin/env bash
# Builds everything, then times one watcher poll of the simulated game:
#   bash game/bench/run.sh [POLLS]     (default: 500)
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${LUMB_BUILD:-$src/build}
bash "$src/tools/setup/build.sh" "$build" >/dev/null
source "$src/tools/setup/display.sh"
export LUMB_TOOLS=$build/tools
"$build/wine-run" "$build/tools/poll_bench.exe" "$@"
