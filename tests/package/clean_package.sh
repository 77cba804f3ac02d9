#!/bin/sh
# After the package tests: their archive, unpacked folder and Wine prefix take about 1.3 GB for the
# Windows build, which a CI machine's disk should not keep. scripts/package makes the archive anew.
#   clean_package.sh WORK [RUNNER]
set -eu
work=$1 runner=${2:-}
if [ -n "$runner" ] && [ -d "$work/wine" ]; then
  CORVANE_WINEPREFIX="$work/wine" "$runner" --end-session
fi
rm -rf "$work"
