#!/usr/bin/env bash
# The test command: sets up everything on a fresh Debian 12 machine (as root),
# builds, and runs every test under Wine, ending with CTest's summary.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${LUMB_BUILD:-$src/build}
bash "$src/tools/setup/build.sh" "$build"
source "$src/tools/setup/display.sh"
export WINEDEBUG=-all
# A warm wineserver saves every test its start-up. It and Wine's services
# are started here with their output closed, in each locale's prefix: a
# service that inherited a test's output pipe would keep CTest waiting for
# its end forever.
prefixes=("$build/wineprefix:ja_JP.UTF-8" "$build/wineprefix-en_US:en_US.UTF-8")
for p in "${prefixes[@]}"; do
  WINEPREFIX=${p%%:*} wineserver -p </dev/null >/dev/null 2>&1 || true
  WINEPREFIX=${p%%:*} LC_ALL=${p#*:} LANG=${p#*:} WINEDLLOVERRIDES="mscoree,mshtml=" \
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
done
export WINEPREFIX=$build/wineprefix
cd "$build"
status=0
ctest --output-on-failure -j"${LUMB_TEST_JOBS:-4}" "$@" || status=$?
for p in "${prefixes[@]}"; do WINEPREFIX=${p%%:*} wineserver -k 2>/dev/null || true; done
exit $status
