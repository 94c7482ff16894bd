#!/usr/bin/env bash
# Builds everything, then measures from outside what a user of the Q-IB
# window waits for, with the program inside a Wine desktop:
#   bash ui/qib/bench/qib_outside.sh [N ...]     (default: 10000 1000000)
# The databases lie in the Wine temporary folder of the build tree and are
# removed after each size.
set -euo pipefail
src=$(cd "$(dirname "$0")/../../.." && pwd)
build=${LUMB_BUILD:-$src/build}
bash "$src/tools/setup/build.sh" "$build" >/dev/null
source "$src/tools/setup/display.sh"
bash "$src/tools/desktop-bench.sh" "$build" qib_outside_bench.exe "$build/qib-outside-bench.txt" QibBench "$@"
