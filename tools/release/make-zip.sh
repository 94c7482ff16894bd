#!/usr/bin/env bash
# make-zip.sh SOURCE_DIR BUILD_DIR OUT_DIR: packs the built program, the
# guides (as Markdown and as HTML pages made from it), the address profile
# sample and the third-party notices into OUT_DIR/Lumbreval-<version>.zip
# (the version from base/version.h) and prints the zip's path. The files
# lie in a folder named Lumbreval, without the version, so that a new
# version unpacked where the old one was replaces the program and keeps the
# player's files (Default.db, lmv.ini, the queue) beside it. It refuses an exe that holds a library the notices
# do not cover (the link map tells). The same inputs give the same zip, byte
# for byte: every file gets one fixed time and mode, the entries are sorted,
# and zip leaves out the extra fields that would carry the packer's times
# and owner.
set -euo pipefail
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
mkdir -p "$3"
out=$(cd "$3" && pwd)

part() { sed -n "s/^#define LUMB_VERSION_$1 \\([0-9][0-9]*\\)\$/\\1/p" "$src/base/version.h"; }
version="$(part MAJOR).$(part MINOR).$(part PATCH)"
case "$version" in
  *[0-9].*[0-9].*[0-9]) ;;
  *) echo "make-zip: no version in $src/base/version.h" >&2; exit 1 ;;
esac
name=Lumbreval
zip=$out/$name-$version.zip

exe=$build/Lumbreval.exe
[ -f "$exe" ] || { echo "make-zip: $exe is missing (build first)" >&2; exit 1; }

# The notices must cover every library the link put into the exe: the link
# map names each archive a member was taken from. Members that are only
# import stubs (dlltool names them libfoo_defs00042.o, libfooh.o, libfoot.o) bring
# no code; the DLLs they name must be Windows' own.
map=$build/Lumbreval.map
[ -f "$map" ] || { echo "make-zip: $map is missing (build first)" >&2; exit 1; }
notices=$src/tools/release/THIRD-PARTY-NOTICES.txt
for archive in $(awk '/^Archive member included/ { on = 1; next }
                      /^(Discarded input sections|Allocating common symbols|Memory Configuration)/ { on = 0 }
                      on && /^[^ ].*\.a\(/ {
                        member = $0; sub(/^[^(]*\(/, "", member); sub(/\).*/, "", member)
                        archive = $0; sub(/\(.*/, "", archive); n = split(archive, p, "/")
                        base = p[n]; sub(/\.a$/, "", base)
                        if (member !~ ("^" base "[a-z_]*(s[0-9]+|h|t)\\.o$")) print p[n]
                      }' "$map" | LC_ALL=C sort -u); do
  case "$archive" in
    liblumbreval_*.a | objects.a) continue ;;
    libsqlite3.a) heading="SQLite" ;;
    libmingw32.a | libmingwex.a | libmsvcrt.a | libmoldname.a) heading="The mingw-w64 runtime" ;;
    libgcc.a | libgcc_eh.a | libstdc++.a | libsupc++.a) heading="The GCC runtime libraries" ;;
    libpthread.a | libwinpthread.a) heading="The winpthreads library" ;;
    *) heading="" ;;
  esac
  if [ -z "$heading" ] || ! grep -q "^[0-9]*\. $heading" "$notices"; then
    echo "make-zip: Lumbreval.exe contains $archive, which $notices does not cover" >&2
    exit 1
  fi
done
for dll in $(i686-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z'); do
  case "$dll" in
    kernel32.dll | user32.dll | gdi32.dll | shell32.dll | shlwapi.dll | comctl32.dll | comdlg32.dll | \
      advapi32.dll | ole32.dll | oleaut32.dll | msvcrt.dll | gdiplus.dll | version.dll | winmm.dll | uxtheme.dll) ;;
    *) echo "make-zip: Lumbreval.exe needs $dll, which Windows does not bring" >&2; exit 1 ;;
  esac
done

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
top=$stage/$name
mkdir -p "$top/docs"

# Text for Windows readers: CR LF line ends. The guides stay UTF-8 and get a
# byte-order mark so that Notepad does not take them for Shift_JIS; the
# sample is Shift_JIS, the code page in which the program reads SwrAddr.ini.
crlf() { sed 's/\r$//; s/$/\r/'; }
cp "$exe" "$top/Lumbreval.exe"
for guide in guide-ja.md guide-en.md texts.md; do
  { printf '\xEF\xBB\xBF'; crlf <"$src/docs/$guide"; } >"$top/docs/$guide"
  # Windows opens a .md file with nothing; the page opens in the browser.
  /usr/bin/python3 "$src/tools/release/guide-html.py" "$src/docs/$guide" "$top/docs/${guide%.md}.html"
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
