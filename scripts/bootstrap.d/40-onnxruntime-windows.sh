#!/usr/bin/env bash
# ONNX Runtime for the Windows build of the speech library: onnxruntime.dll and DirectML.dll from the
# onnxruntime-node npm package (the C API headers are the Linux step's). Kept in a cache outside the
# clone, keyed by version, and linked into third_party/windows/onnxruntime; a second run only checks.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
ort_version=1.30.0
cache=${XDG_CACHE_HOME:-$HOME/.cache}/corvane/onnxruntime-windows/$ort_version
want="onnxruntime-node=$ort_version files=onnxruntime.dll,DirectML.dll"
link=$root/third_party/windows/onnxruntime

if ! { [ -f "$cache/.stamp" ] && [ "$(cat "$cache/.stamp")" = "$want" ] &&
  [ -f "$cache/bin/onnxruntime.dll" ] && [ -f "$cache/bin/DirectML.dll" ]; }; then
  if ! command -v npm >/dev/null; then
    echo "40-onnxruntime-windows: npm is needed to fetch onnxruntime-node" >&2
    exit 1
  fi
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  echo "40-onnxruntime-windows: fetching onnxruntime-node@$ort_version"
  (cd "$work" && npm pack --silent "onnxruntime-node@$ort_version" >/dev/null)
  dir=package/bin/napi-v6/win32/x64
  tar -xzf "$work/onnxruntime-node-$ort_version.tgz" -C "$work" "$dir/onnxruntime.dll" "$dir/DirectML.dll"
  rm -rf "$cache"
  mkdir -p "$cache/bin"
  install -m 0755 "$work/$dir/onnxruntime.dll" "$work/$dir/DirectML.dll" "$cache/bin/"
  echo "$want" >"$cache/.stamp"
fi

mkdir -p "$(dirname "$link")"
if [ "$(readlink "$link" 2>/dev/null)" != "$cache" ]; then
  rm -rf "$link"
  ln -s "$cache" "$link"
fi
