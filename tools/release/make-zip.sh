#!/usr/bin/env bash
# make-zip.sh SOURCE_DIR BUILD_DIR OUT_DIR: packs the built program, the
# guides, the address profile sample and the third-party notices into
# OUT_DIR/Lumbreval-<version>.zip (the version from app/base/version.h) and prints
# the zip's path. The same inputs give the same zip, byte for byte: every
# file gets one fixed time and mode, the entries are sorted, and zip leaves
# out the extra fields that would carry the packer's times and owner.
set -euo pipefail
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
mkdir -p "$3"
out=$(cd "$3" && pwd)

part() { sed -n "s/^#define LUMB_VERSION_$1 \\([0-9][0-9]*\\)\$/\\1/p" "$src/app/base/version.h"; }
version="$(part MAJOR).$(part MINOR).$(part PATCH)"
case "$version" in
  *[0-9].*[0-9].*[0-9]) ;;
  *) echo "make-zip: no version in $src/app/base/version.h" >&2; exit 1 ;;
esac
name=Lumbreval-$version
zip=$out/$name.zip

exe=$build/Lumbreval.exe
[ -f "$exe" ] || { echo "make-zip: $exe is missing (build first)" >&2; exit 1; }

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
top=$stage/$name
mkdir -p "$top/docs"

# Text for Windows readers: CR LF line ends. The guides stay UTF-8 and get a
# byte-order mark so that Notepad does not take them for Shift_JIS; the
# sample is Shift_JIS, the code page in which the program reads SwrAddr.ini.
crlf() { sed 's/\r$//; s/$/\r/'; }
cp "$exe" "$top/Lumbreval.exe"
for guide in guide-ja.md guide-en.md; do
  { printf '\xEF\xBB\xBF'; crlf <"$src/docs/$guide"; } >"$top/docs/$guide"
done
# The screenshots the guides show, by their relative links.
for image in $(sed -n 's/.*](\([A-Za-z0-9_-]*\.png\)).*/\1/p' "$src"/docs/guide-*.md | LC_ALL=C sort -u); do
  cp "$src/docs/$image" "$top/docs/$image"
done
crlf <"$src/tools/release/SwrAddr.ini.sample" | iconv -f UTF-8 -t CP932 >"$top/SwrAddr.ini.sample"
sqlite=$(sed -n 's/^#define SQLITE_VERSION  *"\(.*\)"$/\1/p' "$build/sqlite/sqlite3.h")
[ -n "$sqlite" ] || { echo "make-zip: no SQLite version in $build/sqlite/sqlite3.h" >&2; exit 1; }
sed "s/@SQLITE_VERSION@/$sqlite/" "$src/tools/release/THIRD-PARTY-NOTICES.txt" | crlf >"$top/THIRD-PARTY-NOTICES.txt"

# One time for every entry: SOURCE_DATE_EPOCH when given, else that of the
# source's last commit, else a fixed day. Zip stores local times, so the
# packer's zone is pinned to UTC.
export TZ=UTC
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  stamp=$(date -d "@$SOURCE_DATE_EPOCH" +%Y%m%d%H%M.%S)
else
  stamp=$(git -C "$src" log -1 --format=%cd --date=format-local:%Y%m%d%H%M.%S 2>/dev/null | head -n 1 || true)
fi
[ -n "$stamp" ] || stamp=202601010000.00
find "$top" -type d -exec chmod 755 {} +
find "$top" -type f -exec chmod 644 {} +
chmod 755 "$top/Lumbreval.exe"
find "$stage" -exec touch -h -t "$stamp" {} +

rm -f "$zip"
(cd "$stage" && find "$name" -type f | LC_ALL=C sort | zip -X -D -q -9 "$zip" -@)
echo "$zip"
