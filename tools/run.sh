#!/usr/bin/env bash
# The run command: sets up and builds, then starts Lumbreval under Wine inside
# a Wine desktop window (whose taskbar holds the tray icon). The database
# Default.db is made beside the program on first start.
#
#   bash tools/run.sh          the program alone
#   bash tools/run.sh --demo   also the simulated game, playing a match every
#                              few seconds: the icon turns green, the counts grow
set -euo pipefail
demo=0
case "${1:-}" in
  "") ;;
  --demo) demo=1 ;;
  *) echo "usage: bash tools/run.sh [--demo]" >&2; exit 2 ;;
esac
src=$(cd "$(dirname "$0")/.." && pwd)
build=${LUMB_BUILD:-$src/build}
bash "$src/tools/setup/build.sh" "$build"
source "$src/tools/setup/display.sh"
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8
cd "$build"
desktop=/desktop=Lumbreval,1024x768
if [ "$demo" = 0 ]; then
  exec wine explorer "$desktop" "$build/Lumbreval.exe"
fi
wine explorer "$desktop" "$build/Lumbreval.exe" &
app=$!
# The game joins the same Wine desktop: the watcher finds its window there.
bash "$src/tools/demo-matches.sh" | wine explorer "$desktop" "$build/tools/simgame.exe" >/dev/null &
game=$!
# Double-click the tray icon (bottom right of the Wine desktop's taskbar) so
# that the statistics window shows without a search for the icon.
for _ in $(seq 1 60); do
  desk=$(xdotool search --name '^Lumbreval - Wine desktop$' 2>/dev/null | head -n 1 || true)
  [ -n "$desk" ] && break
  sleep 0.5
done
if [ -n "${desk:-}" ]; then
  sleep 3
  xdotool mousemove --window "$desk" 1013 756 click --repeat 2 --delay 80 1 || true
fi
wait "$app" || true
kill "$game" 2>/dev/null || true
