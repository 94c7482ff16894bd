#!/usr/bin/env bash
# make-sqlite.sh OUTDIR: fetches Debian's sqlite3 source package and makes
# sqlite3.c and sqlite3.h in OUTDIR.
set -euo pipefail
out=$1
work=$out/src
mkdir -p "$work"
cd "$work"
tarball=$(ls sqlite3_*.orig.tar.* 2>/dev/null | head -n 1 || true)
if [ -z "$tarball" ]; then
  apt-get source --download-only sqlite3 >/dev/null
  tarball=$(ls sqlite3_*.orig.tar.* | head -n 1)
fi
rm -rf tree && mkdir tree
tar -xf "$tarball" -C tree --strip-components=1
cd tree
# The amalgamation is made with the machine's own compiler, not the cross compiler.
env -u CFLAGS -u CPPFLAGS -u LDFLAGS CC=gcc ./configure --disable-tcl >/dev/null
env -u CFLAGS CC=gcc make sqlite3.c >/dev/null
cp sqlite3.c sqlite3.h "$out/"
cd "$out" && rm -rf "$work/tree"
