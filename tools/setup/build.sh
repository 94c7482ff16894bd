#!/usr/bin/env bash
# build.sh [BUILD_DIR]: installs what is missing, configures and builds the
# program, the tools and the tests, and makes the build tree's Wine prefixes
# (code page 932, and wineprefix-en_US for code page 1252: English Windows).
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$src/build}
bash "$src/tools/setup/install-deps.sh"
cmake -S "$src" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)"
bash "$src/tools/setup/wine-prefix.sh" "$build/wineprefix"
bash "$src/tools/setup/wine-prefix.sh" "$build/wineprefix-en_US" en_US.UTF-8
