#!/usr/bin/env bash
# ONNX Runtime for the speech library: the C API headers from Debian's libonnxruntime-dev of the next
# release (downloaded, unpacked, never installed) and libonnxruntime.so.1 from the publisher's Python
# wheel of that version, which carries the C library its module is built on. Both land in
# third_party/onnxruntime; the stamp makes a second run a no-op.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
. "$(dirname "$0")/lib/private-apt.bash"
# 1.32 creates a session several times faster than 1.30, the newest the npm package offered with a
# C library for both platforms (voice 1001 in the runtime's own format: 0.08 s against 0.42 s).
ort_version=1.32.0
dest=$root/third_party/onnxruntime
stamp=$dest/.stamp
want="runtime=$ort_version source=wheel headers=libonnxruntime-dev"

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ] &&
  [ -f "$dest/include/onnxruntime_c_api.h" ] && [ -f "$dest/lib/libonnxruntime.so.1" ]; then
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The headers: the runtime library is newer than any Debian release carries, but its C API only
# grows, so the next release's headers describe a prefix of the function table we get at run time.
. /etc/os-release
case "${VERSION_CODENAME:-}" in
  bullseye) next=bookworm ;;
  bookworm) next=trixie ;;
  trixie) next=forky ;;
  *) echo "20-onnxruntime: unknown Debian release '${VERSION_CODENAME:-}'" >&2; exit 1 ;;
esac
# The mirror is whichever one this machine's apt sources use for its own release.
mirror=$(apt_mirror_for "$VERSION_CODENAME")
if [ -z "$mirror" ]; then
  echo "20-onnxruntime: no apt source for $VERSION_CODENAME (run apt-get update?)" >&2
  exit 1
fi
mkdir -p "$work/deb"
private_apt_setup "$work/apt" \
  "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $next main"
echo "20-onnxruntime: fetching libonnxruntime-dev from $next"
apt-get "${apt_opts[@]}" update
(cd "$work/deb" && apt-get "${apt_opts[@]}" download libonnxruntime-dev)
dpkg-deb -x "$work"/deb/libonnxruntime-dev_*.deb "$work/dev"

# The runtime library, from the wheel for this machine's Python.
echo "20-onnxruntime: fetching the onnxruntime $ort_version wheel for its C library"
python3 -m pip download --quiet --no-deps --only-binary=:all: --dest "$work/wheel" "onnxruntime==$ort_version"
wheel=$(ls "$work"/wheel/onnxruntime-"$ort_version"-*.whl)
python3 - "$wheel" "$ort_version" "$work/libonnxruntime.so.1" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z, open(sys.argv[3], "wb") as out:
    out.write(z.read(f"onnxruntime/capi/libonnxruntime.so.{sys.argv[2]}"))
PY

rm -rf "$dest"
mkdir -p "$dest/include" "$dest/lib"
cp -r "$work"/dev/usr/include/onnxruntime/. "$dest/include/"
install -m 0755 "$work/libonnxruntime.so.1" "$dest/lib/"
ln -s libonnxruntime.so.1 "$dest/lib/libonnxruntime.so"
echo "$want" >"$stamp"
echo "20-onnxruntime: ready in $dest"
