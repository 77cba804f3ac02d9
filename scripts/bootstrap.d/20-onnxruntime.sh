#!/usr/bin/env bash
# ONNX Runtime for the speech library: the C API headers from Debian's libonnxruntime-dev of the next
# release (downloaded, unpacked, never installed) and libonnxruntime.so.1 from the onnxruntime-node
# npm package. Both land in third_party/onnxruntime; the stamp makes a second run a no-op.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
. "$(dirname "$0")/lib/private-apt.bash"
ort_version=1.30.0
dest=$root/third_party/onnxruntime
stamp=$dest/.stamp
want="runtime=$ort_version headers=libonnxruntime-dev"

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

# The runtime library.
if ! command -v npm >/dev/null; then
  echo "20-onnxruntime: npm is needed to fetch onnxruntime-node" >&2
  exit 1
fi
echo "20-onnxruntime: fetching onnxruntime-node@$ort_version"
(cd "$work" && npm pack --silent "onnxruntime-node@$ort_version" >/dev/null)
tar -xzf "$work/onnxruntime-node-$ort_version.tgz" -C "$work" package/bin/napi-v6/linux/x64/libonnxruntime.so.1

rm -rf "$dest"
mkdir -p "$dest/include" "$dest/lib"
cp -r "$work"/dev/usr/include/onnxruntime/. "$dest/include/"
install -m 0755 "$work/package/bin/napi-v6/linux/x64/libonnxruntime.so.1" "$dest/lib/"
ln -s libonnxruntime.so.1 "$dest/lib/libonnxruntime.so"
echo "$want" >"$stamp"
echo "20-onnxruntime: ready in $dest"
