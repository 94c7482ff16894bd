#!/usr/bin/env bash
# Builds everything, then times the main thread's pauses while the database
# will not take a write (another program's lock, an immutable file):
#   bash tests/bench/stall.sh
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${LUMB_BUILD:-$src/build}
bash "$src/tools/setup/build.sh" "$build" >/dev/null
source "$src/tools/setup/display.sh"
export LUMB_EXE=$build/Lumbreval.exe LUMB_TOOLS=$build/tools
"$build/wine-run" "$build/tools/stall_bench.exe" "$@"
