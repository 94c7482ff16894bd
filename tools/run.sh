#!/usr/bin/env bash
# The run command: sets up and builds, then starts Lumbreval under Wine inside
# a Wine desktop window (whose taskbar holds the tray icon). The database
# Default.db is made beside the program on first start.
#
#   bash tools/run.sh          the program alone
#   bash tools/run.sh --demo   also the simulated game, playing a match every
#                              few seconds: the icon turns green, the counts grow
#
# LUMB_LOCALE=en_US.UTF-8 runs it as on an English Windows (code page 1252,
# in that locale's own Wine prefix); a first start there takes English.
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
locale=${LUMB_LOCALE:-ja_JP.UTF-8}
prefix=$build/wineprefix
case "$locale" in ja_JP*) ;; *) prefix=$build/wineprefix-${locale%%.*} ;; esac
bash "$src/tools/setup/wine-prefix.sh" "$prefix" "$locale"
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=$locale LANG=$locale
cd "$build"
desktop=/desktop=Lumbreval,1024x768
if [ "$demo" = 0 ]; then
  exec wine explorer "$desktop" "$build/Lumbreval.exe"
fi
wine explorer "$desktop" "$build/Lumbreval.exe" &
app=$!
# The game joins the same Wine desktop: the watcher finds its window there.
# It reads its matches from a pipe whose writer ends with the demo; the end
# of its input ends the game.
feed=$(mktemp -u)
mkfifo "$feed"
trap 'rm -f "$feed"' EXIT
bash "$src/tools/demo-matches.sh" >"$feed" &
feeder=$!
wine explorer "$desktop" "$build/tools/simgame.exe" <"$feed" >/dev/null &
game=$!

# Shows the statistics window once the program runs (no guess at when the
# tray icon is there); when the program has ended (終了する) it ends the
# game, and the Wine desktop closes with its last program.
wine explorer "$desktop" "$build/tools/demo-window.exe" || true
wait "$app" 2>/dev/null || true
kill $(pgrep -P "$feeder") "$feeder" 2>/dev/null || true
wait "$game" 2>/dev/null || true
