#!/usr/bin/env bash
# ONNX Runtime for the Windows build of the speech library: onnxruntime.dll from the publisher's
# Windows wheel of the version the Linux step fetched (the C API headers are that step's), and
# DirectML.dll, for a DirectML provider module installed beside it, from the onnxruntime-node npm
# package. Kept in a cache outside the clone, keyed by version, and linked into
# third_party/windows/onnxruntime; a second run only checks.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
ort_version=$(sed -n 's/^runtime=\([^ ]*\) .*/\1/p' "$root/third_party/onnxruntime/.stamp")
if [ -z "$ort_version" ]; then
  echo "40-onnxruntime-windows: no ONNX Runtime version in third_party/onnxruntime/.stamp" >&2
  exit 1
fi
# The last npm release that carries DirectML.dll for Windows.
directml_from=onnxruntime-node@1.30.0
cache=${XDG_CACHE_HOME:-$HOME/.cache}/corvane/onnxruntime-windows/$ort_version
want="onnxruntime=$ort_version directml=$directml_from files=onnxruntime.dll,DirectML.dll"
link=$root/third_party/windows/onnxruntime

if ! { [ -f "$cache/.stamp" ] && [ "$(cat "$cache/.stamp")" = "$want" ] &&
  [ -f "$cache/bin/onnxruntime.dll" ] && [ -f "$cache/bin/DirectML.dll" ]; }; then
  if ! command -v npm >/dev/null; then
    echo "40-onnxruntime-windows: npm is needed to fetch $directml_from" >&2
    exit 1
  fi
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  echo "40-onnxruntime-windows: fetching the onnxruntime $ort_version Windows wheel"
  python3 -m pip download --quiet --no-deps --only-binary=:all: --platform win_amd64 \
    --python-version 3.11 --dest "$work/wheel" "onnxruntime==$ort_version"
  wheel=$(ls "$work"/wheel/onnxruntime-"$ort_version"-*-win_amd64.whl)
  python3 - "$wheel" "$work/onnxruntime.dll" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z, open(sys.argv[2], "wb") as out:
    out.write(z.read("onnxruntime/capi/onnxruntime.dll"))
PY
  echo "40-onnxruntime-windows: fetching DirectML.dll from $directml_from"
  (cd "$work" && npm pack --silent "$directml_from" >/dev/null)
  dir=package/bin/napi-v6/win32/x64
  tar -xzf "$work"/onnxruntime-node-*.tgz -C "$work" "$dir/DirectML.dll"
  rm -rf "$cache"
  mkdir -p "$cache/bin"
  install -m 0755 "$work/onnxruntime.dll" "$work/$dir/DirectML.dll" "$cache/bin/"
  echo "$want" >"$cache/.stamp"
fi

mkdir -p "$(dirname "$link")"
if [ "$(readlink "$link" 2>/dev/null)" != "$cache" ]; then
  rm -rf "$link"
  ln -s "$cache" "$link"
fi
