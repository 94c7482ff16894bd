#!/usr/bin/env bash
# Builds everything, then plays matches under other programs' locks with
# random kills and prints what was lost, doubled or altered:
#   bash tests/bench/soak.sh [matches] [seed]     (default: 60 1)
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${LUMB_BUILD:-$src/build}
bash "$src/tools/setup/build.sh" "$build" >/dev/null
source "$src/tools/setup/display.sh"
export LUMB_EXE=$build/Lumbreval.exe LUMB_TOOLS=$build/tools
"$build/wine-run" "$build/tools/durability_soak.exe" "$@"
