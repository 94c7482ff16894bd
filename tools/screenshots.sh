#!/usr/bin/env bash
# Takes the README's screenshots from the real program on a fixture history:
#   bash tools/screenshots.sh [OUTDIR]      (default: docs/)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${LUMB_BUILD:-$src/build}
out=$(mkdir -p "${1:-$src/docs}" && cd "${1:-$src/docs}" && pwd)
bash "$src/tools/setup/build.sh" "$build" >/dev/null
source "$src/tools/setup/display.sh"
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8
export LUMB_EXE=$build/Lumbreval.exe
shots=$(mktemp -d)
wine explorer /desktop=Shots,1024x768 "$build/tools/screenshots.exe" "Z:${shots//\//\\}"
for f in "$shots"/*.bmp; do
  convert "$f" "$out/$(basename "${f%.bmp}").png"
done
rm -rf "$shots"
ls "$out"
