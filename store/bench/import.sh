#!/usr/bin/env bash
# Builds everything, then times the daily copy and the import under Wine:
#   bash store/bench/import.sh [N ...]     (default: 1000000)
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${LUMB_BUILD:-$src/build}
bash "$src/tools/setup/build.sh" "$build" >/dev/null
source "$src/tools/setup/display.sh"
"$build/wine-run" "$build/tools/import_bench.exe" "$@"
