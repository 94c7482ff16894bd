#!/usr/bin/env bash
# The run command: sets up and builds, then starts Lumbreval under Wine inside
# a Wine desktop window (whose taskbar holds the tray icon). The database
# Default.db is made beside the program on first start.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${LUMB_BUILD:-$src/build}
bash "$src/tools/setup/build.sh" "$build"
source "$src/tools/setup/display.sh"
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8
cd "$build"
wine explorer /desktop=Lumbreval,1024x768 "$build/Lumbreval.exe"
