#!/usr/bin/env bash
# Builds everything, then times a large queue taken in at the start:
#   bash tests/bench/queue.sh [MB ...]     (default: 50)
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${LUMB_BUILD:-$src/build}
bash "$src/tools/setup/build.sh" "$build" >/dev/null
source "$src/tools/setup/display.sh"
export LUMB_EXE=$build/Lumbreval.exe LUMB_TOOLS=$build/tools
"$build/wine-run" "$build/tools/queue_bench.exe" "$@"
