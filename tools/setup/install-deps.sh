#!/usr/bin/env bash
# Installs, idempotently, everything the build and the tests need on Debian 12:
# the i686 cross compiler, 32-bit Wine, Xvfb and friends, the Japanese locale
# (Wine takes its ANSI code page from it) and Debian's source entry for SQLite.
set -euo pipefail

need_root() {
  if [ "$(id -u)" != 0 ]; then
    echo "install-deps: run as root (or with sudo)" >&2
    exit 1
  fi
}

packages=(g++-mingw-w64-i686 mingw-w64-tools cmake make wine wine32:i386 xvfb xdotool
          imagemagick fonts-noto-cjk locales googletest tcl xz-utils dpkg-dev sqlite3 file zip unzip
          python3-markdown)

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done

srcfile=/etc/apt/sources.list.d/debian-src.sources
need_update=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  need_root
  dpkg --add-architecture i386
  need_update=1
fi
if [ ! -f "$srcfile" ]; then
  need_root
  # Same URIs and suites as the system's own list, for the SQLite source package.
  cat >"$srcfile" <<SRC
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  need_update=1
fi
if [ "${#missing[@]}" -gt 0 ] || [ "$need_update" = 1 ]; then
  need_root
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
fi
if [ "${#missing[@]}" -gt 0 ]; then
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Japanese (code page 932) for most tests, US English (code page 1252) for
# the tests of an English Windows.
for wanted in ja_JP en_US; do
  if ! locale -a 2>/dev/null | grep -qi "^$wanted\.utf-\?8$"; then
    need_root
    grep -q "^$wanted.UTF-8 UTF-8" /etc/locale.gen 2>/dev/null || echo "$wanted.UTF-8 UTF-8" >>/etc/locale.gen
    generate=1
  fi
done
if [ -n "${generate:-}" ]; then locale-gen >/dev/null; fi
