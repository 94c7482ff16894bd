#!/usr/bin/env bash
# build.sh [BUILD_DIR]: installs what is missing, configures and builds the
# program, the tools and the tests, and makes the build tree's Wine prefix.
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$src/build}
bash "$src/tools/setup/install-deps.sh"
cmake -S "$src" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)"
bash "$src/tools/setup/wine-prefix.sh" "$build/wineprefix"
