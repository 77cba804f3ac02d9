#!/usr/bin/env bash
# The build converts the voice models into ONNX Runtime's own format with the runtime's Python
# package, of the same version as the runtime the library loads (scripts/bootstrap.d/20-onnxruntime.sh),
# so that the converted files are the ones that runtime reads. A virtual environment in the per-user
# cache, linked as third_party/ort-tools; a second run only compares the stamp.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
ort_version=$(sed -n 's/^runtime=\([^ ]*\) .*/\1/p' "$root/third_party/onnxruntime/.stamp")
if [ -z "$ort_version" ]; then
  echo "22-ort-tools: no ONNX Runtime version in third_party/onnxruntime/.stamp" >&2
  exit 1
fi
cache=${XDG_CACHE_HOME:-$HOME/.cache}/corvane/ort-tools/$ort_version
want="onnxruntime=$ort_version"
link=$root/third_party/ort-tools

if ! { [ -f "$cache/.stamp" ] && [ "$(cat "$cache/.stamp")" = "$want" ] &&
  "$cache/bin/python" -c "import onnxruntime" 2>/dev/null; }; then
  echo "22-ort-tools: making $cache with onnxruntime $ort_version"
  rm -rf "$cache"
  python3 -m venv "$cache"
  "$cache/bin/python" -m pip install --quiet --only-binary=:all: "onnxruntime==$ort_version"
  echo "$want" >"$cache/.stamp"
fi

if [ "$(readlink "$link" 2>/dev/null)" != "$cache" ]; then
  rm -rf "$link"
  ln -s "$cache" "$link"
fi
