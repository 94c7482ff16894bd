#!/usr/bin/env bash
# Takes the README's screenshots from the real program on a fixture history:
#   bash tools/screenshots.sh [OUTDIR]      (default: docs/)
# At another display scale (the prefix's DPI for the time of the shots):
#   LUMB_DPI=144 bash tools/screenshots.sh docs/dpi144
# The English interface on an English Windows (code page 1252):
#   LUMB_LANGUAGE=en LUMB_LOCALE=en_US.UTF-8 bash tools/screenshots.sh docs/en
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${LUMB_BUILD:-$src/build}
out=$(mkdir -p "${1:-$src/docs}" && cd "${1:-$src/docs}" && pwd)
bash "$src/tools/setup/build.sh" "$build" >/dev/null
dpi=${LUMB_DPI:-96}
width=$((1024 * dpi / 96)) height=$((768 * dpi / 96))
export LUMB_SCREEN=${LUMB_SCREEN:-$((width + 64))x$((height + 64))x24}
source "$src/tools/setup/display.sh"
locale=${LUMB_LOCALE:-ja_JP.UTF-8}
prefix=$build/wineprefix
case "$locale" in ja_JP*) ;; *) prefix=$build/wineprefix-${locale%%.*} ;; esac
bash "$src/tools/setup/wine-prefix.sh" "$prefix" "$locale"
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=$locale LANG=$locale
export LUMB_LANGUAGE=${LUMB_LANGUAGE:-ja}
export LUMB_EXE=$build/Lumbreval.exe
desktop='HKCU\Control Panel\Desktop'
kept=$( (wine reg query "$desktop" /v LogPixels 2>/dev/null || true) | tr -d '\r' | awk '/LogPixels/ {print $3}')
restore() {
  if [ -n "$kept" ]; then
    wine reg add "$desktop" /v LogPixels /t REG_DWORD /d $((kept)) /f >/dev/null 2>&1 || true
  else
    wine reg delete "$desktop" /v LogPixels /f >/dev/null 2>&1 || true
  fi
}
wine reg add "$desktop" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
trap 'restore; [ -n "${lumb_xvfb_pid:-}" ] && kill "$lumb_xvfb_pid" 2>/dev/null; true' EXIT
shots=$(mktemp -d)
wine explorer /desktop=Shots,${width}x${height} "$build/tools/screenshots.exe" "Z:${shots//\//\\}"
for f in "$shots"/*.bmp; do
  convert "$f" "$out/$(basename "${f%.bmp}").png"
done
rm -rf "$shots"
ls "$out"
