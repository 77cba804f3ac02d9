#!/usr/bin/env bash
# zlib for the Windows build comes from Debian's libz-mingw-w64-dev (scripts/packages/windows.txt);
# third_party/windows/zlib links its header and static library, like the other Windows dependencies.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
mingw=/usr/x86_64-w64-mingw32
dest=$root/third_party/windows/zlib
for file in include/zlib.h include/zconf.h lib/libz.a; do
  if [ ! -f "$mingw/$file" ]; then
    echo "50-zlib-windows: $mingw/$file missing (is libz-mingw-w64-dev installed?)" >&2
    exit 1
  fi
  if [ "$(readlink "$dest/$file" 2>/dev/null)" != "$mingw/$file" ]; then
    mkdir -p "$(dirname "$dest/$file")"
    ln -sfn "$mingw/$file" "$dest/$file"
  fi
done
