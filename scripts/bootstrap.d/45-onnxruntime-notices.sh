#!/usr/bin/env bash
# ONNX Runtime's licence and third-party notices for the release packages, from the Python wheel
# our runtime libraries come from (it ships them inside), kept in a cache outside the clone;
# third_party/onnxruntime-notices links to it. The version is the one the Windows step fetched.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
ort_version=$(sed -n 's/^onnxruntime=\([^ ]*\) .*/\1/p' "$root/third_party/windows/onnxruntime/.stamp")
if [ -z "$ort_version" ]; then
  echo "45-onnxruntime-notices: no ONNX Runtime version in third_party/windows/onnxruntime/.stamp" >&2
  exit 1
fi
cache=${XDG_CACHE_HOME:-$HOME/.cache}/corvane/onnxruntime-notices/$ort_version
want="onnxruntime=$ort_version files=LICENSE,ThirdPartyNotices.txt"
link=$root/third_party/onnxruntime-notices

if ! { [ -f "$cache/.stamp" ] && [ "$(cat "$cache/.stamp")" = "$want" ] &&
  [ -s "$cache/LICENSE" ] && [ -s "$cache/ThirdPartyNotices.txt" ]; }; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  echo "45-onnxruntime-notices: fetching the onnxruntime $ort_version wheel for its notices"
  python3 -m pip download --quiet --no-deps --only-binary=:all: --dest "$work" "onnxruntime==$ort_version"
  wheel=$(ls "$work"/onnxruntime-"$ort_version"-*.whl)
  mkdir -p "$work/files"
  python3 - "$wheel" "$work/files" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    for name in ("LICENSE", "ThirdPartyNotices.txt"):
        with open(f"{sys.argv[2]}/{name}", "wb") as out:
            out.write(z.read(f"onnxruntime/{name}"))
PY
  rm -rf "$cache"
  mkdir -p "$cache"
  cp "$work/files/LICENSE" "$work/files/ThirdPartyNotices.txt" "$cache/"
  echo "$want" >"$cache/.stamp"
fi

if [ "$(readlink "$link" 2>/dev/null)" != "$cache" ]; then
  rm -rf "$link"
  ln -s "$cache" "$link"
fi
