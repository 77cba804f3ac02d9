#!/bin/sh
# The package tests' fixture: this Windows build's release archive, unpacked into a fresh folder,
# and a fresh Wine prefix for the programs run from it.
#   make_package.sh WORK SOURCE_DIR BUILD_DIR RUNNER
set -eu
work=$1 root=$2 build=$3 runner=$4
if [ -d "$work/wine" ]; then
  CORVANE_WINEPREFIX="$work/wine" "$runner" --end-session
fi
rm -rf "$work"
mkdir -p "$work/unpacked"
archive=$("$root/scripts/release/assemble" windows "$build" "$work/dist")
(cd "$work/unpacked" && unzip -q "$archive")
ln -s "$(basename "$archive" .zip)" "$work/unpacked/top"
# As a simulator's SDK would: its client library beside the bridge (ours, which reaches simhost).
cp "$build/lib/SimConnect.dll" "$work/unpacked/top/bin/"
CORVANE_WINEPREFIX="$work/wine" CORVANE_WINEPATH='' "$runner" cmd /c exit
ls -l "$archive"
