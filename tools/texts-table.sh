#!/usr/bin/env bash
# Writes docs/texts.md (every text in Japanese and English) from the
# program's text tables; run after changing base/texts/*.def, then commit.
# Usage: tools/texts-table.sh [output]   (default: docs/texts.md)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${LUMB_BUILD:-$src/build}
out=${1:-$src/docs/texts.md}
cmake --build "$build" --target texts_table >/dev/null
source "$src/tools/setup/display.sh"
tmp=$(mktemp -d)
"$build/wine-run" "$build/tools/texts_table.exe" 'Z:'"${tmp//\//\\}"'\texts.md'
cp "$tmp/texts.md" "$out"
rm -rf "$tmp"
