#!/usr/bin/env bash
# first-start.sh [OUT_DIR]: a player's first start of the release, by hand.
# Unpacks build/dist/Lumbreval-<version>.zip (make it with tools/package.sh)
# into C:\Games of a new, empty Wine prefix, starts Lumbreval.exe from there
# in a Wine desktop, opens its window from the tray icon, lets the simulated
# game play one match, quits from the tray menu, and leaves screenshots and
# the program folder's listing in OUT_DIR (default: a new temporary folder).
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${LUMB_BUILD:-$src/build}
out=${1:-$(mktemp -d)}
mkdir -p "$out"
out=$(cd "$out" && pwd)
zip=$(ls "$build"/dist/Lumbreval-*.zip | head -n 1)
name=Lumbreval

source "$src/tools/setup/display.sh"
prefix=$(mktemp -d)
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8
trap 'wineserver -k 2>/dev/null || true; rm -rf "$prefix"' EXIT
wineboot -i >/dev/null 2>&1 || true
wineserver -w || true
folder=$prefix/drive_c/Games/$name
mkdir -p "$prefix/drive_c/Games"
unzip -q "$zip" -d "$prefix/drive_c/Games"

desktop=/desktop=Player,1024x768
(cd "$prefix/drive_c" && wine explorer "$desktop" "C:\\Games\\$name\\Lumbreval.exe") &
program=$!
for _ in $(seq 1 120); do
  [ -f "$folder/Default.db" ] && break
  sleep 0.5
done
sleep 3
import -window root "$out/1-first-start.png"
desk=$(xdotool search --name '^Player - Wine desktop$' | head -n 1)
# The tray icon sits at the right end of the Wine desktop's taskbar.
xdotool mousemove --window "$desk" 1013 756 click --repeat 2 --delay 80 1
sleep 2
import -window root "$out/2-window.png"
(echo 'match lchar=0 rchar=3 lwins=2 rwins=1 comm=4 lname=Alice rname=Bob'; sleep 5) |
  wine explorer "$desktop" "$build/tools/simgame.exe" >/dev/null 2>&1 || true
sleep 1
import -window root "$out/3-after-a-match.png"
xdotool mousemove --window "$desk" 1013 756 click 3
sleep 1
import -window root "$out/4-tray-menu.png"
# 終了する, the menu's last item.
xdotool key Up Return
for _ in $(seq 1 60); do
  kill -0 $program 2>/dev/null || break
  sleep 0.5
done
kill -0 $program 2>/dev/null && echo "the program did not end after 終了する"
ls -l "$folder" | tee "$out/folder.txt"
sqlite3 "$folder/Default.db" 'SELECT p1name, p1id, p1win, p2name, p2id, p2win FROM trackrecord' | tee "$out/matches.txt"
echo "screenshots in $out"
