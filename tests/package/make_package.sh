#!/bin/sh
# The package tests' fixture: this build's release archive, unpacked into a fresh folder (top/ names
# its top folder); for Windows also a fresh Wine prefix for the programs run from it.
#   make_package.sh windows|linux WORK SOURCE_DIR BUILD_DIR [RUNNER]
set -eu
platform=$1 work=$2 root=$3 build=$4 runner=${5:-}
if [ -n "$runner" ] && [ -d "$work/wine" ]; then
  CORVANE_WINEPREFIX="$work/wine" "$runner" --end-session
fi
rm -rf "$work"
mkdir -p "$work/unpacked"
archive=$("$root/scripts/release/assemble" "$platform" "$build" "$work/dist")
case "$platform" in
  windows)
    (cd "$work/unpacked" && unzip -q "$archive")
    ln -s "$(basename "$archive" .zip)" "$work/unpacked/top"
    # As a simulator's SDK would: its client library beside the bridge (ours, which reaches simhost).
    cp "$build/lib/SimConnect.dll" "$work/unpacked/top/bin/"
    CORVANE_WINEPREFIX="$work/wine" CORVANE_WINEPATH='' "$runner" cmd /c exit
    ;;
  linux)
    tar -xzf "$archive" -C "$work/unpacked"
    ln -s "$(basename "$archive" .tar.gz)" "$work/unpacked/top"
    ;;
esac
ls -l "$archive"
