#!/usr/bin/env bash
# The release command: builds (reusing the build tree) and writes
# build/dist/Lumbreval-<version>.zip, the one file a Windows player needs
# (its files unpack into a folder named Lumbreval),
# then prints its listing. Running it again gives the same zip.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${LUMB_BUILD:-$src/build}
bash "$src/tools/setup/build.sh" "$build"
zip=$(bash "$src/tools/release/make-zip.sh" "$src" "$build" "$build/dist")
echo
unzip -l "$zip"
echo "$zip"
