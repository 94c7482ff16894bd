#!/usr/bin/env bash
# package_tests.sh SOURCE_DIR BUILD_DIR: makes the release zip as
# tools/package.sh does and checks what a player gets: exactly the listed
# files in a folder without the version, the same zip from a second packing
# with other file times and permissions, guides (Markdown and HTML) whose
# pictures are in the zip, a next version unpacked over a used copy that
# keeps every file of the player, and (by
# package_contents_tests.exe under Wine, on the unpacked copy) the version
# resource, the header and the address profile sample.
set -uo pipefail
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

version=$(sed -n 's/^#define LUMB_VERSION_\(MAJOR\|MINOR\|PATCH\) \([0-9]*\)$/\2/p' "$src/base/version.h" | paste -sd.)
name=Lumbreval

zip=$(bash "$src/tools/release/make-zip.sh" "$src" "$build" "$work/first") || { echo "FAILED: make-zip"; exit 1; }
[ "$zip" = "$work/first/$name-$version.zip" ] || fail "the zip is $zip, not $name-$version.zip"

# Exactly these files, and no folder entries of their own.
expected="$name/Lumbreval.exe
$name/SwrAddr.ini.sample
$name/THIRD-PARTY-NOTICES.txt
$name/docs/backups.png
$name/docs/detail.png
$name/docs/guide-en.html
$name/docs/guide-en.md
$name/docs/guide-ja.html
$name/docs/guide-ja.md
$name/docs/history.png
$name/docs/import.png
$name/docs/qib.png
$name/docs/qsr.png
$name/docs/standard.png
$name/docs/texts.html
$name/docs/texts.md
$name/docs/trend.png"
listed=$(unzip -Z1 "$zip")
if [ "$listed" != "$expected" ]; then
  fail "the zip's entries differ from the list"
  diff <(echo "$expected") <(echo "$listed")
fi

# A second packing from copies made now, under another umask: other file
# times and permissions, the same bytes.
mkdir -p "$work/src2/base" "$work/src2/tools" "$work/build2/sqlite"
cp "$src/base/version.h" "$work/src2/base/"
cp -r "$src/docs" "$work/src2/docs"
cp -r "$src/tools/release" "$work/src2/tools/release"
cp "$build/Lumbreval.exe" "$work/build2/"
cp "$build/sqlite/sqlite3.h" "$work/build2/sqlite/"
cp "$build/Lumbreval.map" "$work/build2/"
touch -d '2001-02-03 04:05:06' "$work/build2/Lumbreval.exe"
# The copy is no git tree: it is given the time the first packing took from
# the source's last commit.
epoch=$(git -C "$src" log -1 --format=%ct 2>/dev/null || true)
(umask 077 && SOURCE_DATE_EPOCH=$epoch bash "$src/tools/release/make-zip.sh" "$work/src2" "$work/build2" "$work/second" >/dev/null) ||
  fail "the second make-zip"
cmp -s "$zip" "$work/second/$name-$version.zip" || fail "a second packing of the same files gives another zip"

mkdir -p "$work/unpacked"
unzip -q "$zip" -d "$work/unpacked" || fail "unzip"
top=$work/unpacked/$name
cmp -s "$top/Lumbreval.exe" "$build/Lumbreval.exe" || fail "the zip's exe is not the build's"

# The guides: UTF-8 with a byte-order mark, the same text as in the source,
# and every picture they show inside the zip.
for guide in guide-ja.md guide-en.md texts.md; do
  f=$top/docs/$guide
  [ "$(head -c 3 "$f" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "$guide has no UTF-8 byte-order mark"
  iconv -f UTF-8 -t UTF-8 "$f" >/dev/null 2>&1 || fail "$guide is not UTF-8"
  tail -c +4 "$f" | tr -d '\r' | cmp -s - "$src/docs/$guide" || fail "$guide differs from docs/$guide"
  for image in $(grep -o '](\([^)]*\))' "$f" | sed 's/^](\(.*\))$/\1/'); do
    [ -f "$top/docs/$image" ] || fail "$guide shows $image, which is not in the zip"
  done
done

# The pages: one per guide, UTF-8 declared, every heading and picture of the
# Markdown, no link left to a .md file that Windows would not open.
for guide in guide-ja guide-en texts; do
  page=$top/docs/$guide.html
  [ -f "$page" ] || { fail "$guide.html is missing"; continue; }
  grep -q '<meta charset="utf-8">' "$page" || fail "$guide.html declares no UTF-8"
  headings=$(grep -c '^#' "$src/docs/$guide.md")
  [ "$(grep -c '<h[1-6]>' "$page")" = "$headings" ] || fail "$guide.html lacks some of the $headings headings"
  for image in $(grep -o '](\([^)]*\.png\))' "$src/docs/$guide.md" | sed 's/^](\(.*\))$/\1/'); do
    grep -q "src=\"$image\"" "$page" || fail "$guide.html does not show $image"
  done
  ! grep -q 'href="[^"]*\.md"' "$page" || fail "$guide.html links to a .md file"
  [ "$(grep -c '<table>' "$page")" = "$(grep -c '^|---' "$src/docs/$guide.md")" ] || fail "$guide.html lost a table"
done

# An upgrade: the next version unpacked over a copy in use replaces the
# program's files and keeps every file the player made beside them.
mkdir -p "$work/src3/base" "$work/src3/tools"
cp -r "$work/src2/docs" "$work/src3/docs"
cp -r "$src/tools/release" "$work/src3/tools/release"
sed 's/^\(#define LUMB_VERSION_PATCH \)\([0-9]*\)$/echo "\1$((\2 + 1))"/e' "$src/base/version.h" >"$work/src3/base/version.h"
echo "A line only the next version's guide has." >>"$work/src3/docs/guide-en.md"
next=$(SOURCE_DATE_EPOCH=$epoch bash "$src/tools/release/make-zip.sh" "$work/src3" "$work/build2" "$work/third") ||
  fail "make-zip of the next version"
[ "$next" != "$work/third/$name-$version.zip" ] || fail "the next version's zip has the same name"
used=$work/used
mkdir -p "$used"
unzip -q "$zip" -d "$used" || fail "unzip the first version"
mkdir -p "$used/$name/Log/Default" "$used/$name/db"
sqlite3 "$used/$name/Default.db" "CREATE TABLE trackrecord(timestamp INTEGER PRIMARY KEY, p1name STRING, p1id INTEGER,
  p1win INTEGER, p2name STRING, p2id INTEGER, p2win INTEGER); INSERT INTO trackrecord VALUES(1, 'a', 0, 2, 'b', 1, 0);"
printf '[General]\r\nProfile=Default.db\r\nMode=2\r\n' >"$used/$name/lmv.ini"
printf 'LMQ1 2 x61 0 2 x62 1 0 0\r\n' >"$used/$name/Default.db.pending"
cp "$used/$name/Default.db" "$used/$name/db/Main.db"
printf 'a line\r\n' >"$used/$name/Log/Default/20261224.csv"
printf '[Profile]\r\n' >"$used/$name/SwrAddr.ini"
players=(Default.db lmv.ini Default.db.pending db/Main.db Log/Default/20261224.csv SwrAddr.ini)
before=$(cd "$used/$name" && sha256sum "${players[@]}")
unzip -o -q "$next" -d "$used" || fail "unzip the next version over the first"
after=$(cd "$used/$name" && sha256sum "${players[@]}" 2>&1)
[ "$before" = "$after" ] || { fail "unpacking the next version changed the player's files"; diff <(echo "$before") <(echo "$after"); }
[ "$(ls "$used")" = "$name" ] || fail "the next version unpacked beside the first: $(ls "$used" | tr '\n' ' ')"
tr -d '\r' <"$used/$name/docs/guide-en.md" | tail -c +4 | cmp -s - "$work/src3/docs/guide-en.md" ||
  fail "the next version's guide did not replace the first's"

grep -q "public domain" "$top/THIRD-PARTY-NOTICES.txt" || fail "the notices say nothing of SQLite's public domain"
grep -q "SQLite [0-9]" "$top/THIRD-PARTY-NOTICES.txt" || fail "the notices do not name SQLite's version"

winpath="Z:${top//\//\\}"
LUMB_PACKAGE_DIR=$winpath "$build/wine-run" "$build/tools/package_contents_tests.exe" || fail "package_contents_tests"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "the release zip holds what it should"
