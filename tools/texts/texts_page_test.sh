#!/usr/bin/env bash
# texts_page_test.sh BUILD SOURCE: fails when docs/texts.md no longer lists
# the program's texts as its tables hold them (run tools/texts-table.sh).
set -euo pipefail
build=$1 src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$build/wine-run" "$build/tools/texts_table.exe" 'Z:'"${tmp//\//\\}"'\texts.md'
if ! cmp -s "$tmp/texts.md" "$src/docs/texts.md"; then
  diff -u "$src/docs/texts.md" "$tmp/texts.md" | head -40
  echo "FAILED: docs/texts.md differs from the program's texts: run tools/texts-table.sh and commit it"
  exit 1
fi
