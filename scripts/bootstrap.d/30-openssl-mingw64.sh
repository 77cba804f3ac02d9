#!/usr/bin/env bash
# OpenSSL for the Windows build: Debian's own source package, cross-compiled as static libraries for mingw64. The build lives in a cache outside the clone,
# keyed by version, because a fresh clone would otherwise spend minutes on it every time;
# third_party/windows/openssl links to it. A second run only checks the stamp.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
. "$(dirname "$0")/lib/private-apt.bash"

# The source version follows the machine's libssl-dev: the same version when the mirror still has it,
# otherwise the newest of this release. Which one was chosen for the installed version is kept
# beside the builds, so a second run needs no network.
installed=$(dpkg-query -W -f='${source:Version}' libssl-dev)
# The compiled-in folders must be ones only an administrator can write on the user's machine: a
# Linux build path would read as C:\root\..., which any user may create and fill with a
# configuration file. Nothing is ever loaded as a module (no-dso), so the module folders are unused
# but set all the same. Configure would put a folder that does not start with "/" under the prefix
# (a Linux rule), so the folders are given to make, which passes them to the compiler as they are.
openssldir="C:/Program Files/Common Files/SSL"
folders=(OPENSSLDIR="$openssldir" ENGINESDIR="$openssldir/engines-3" MODULESDIR="$openssldir/ossl-modules")
options="mingw64 no-shared no-tests no-dso"
cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/corvane/openssl-mingw64
chosen=$cache_root/for-libssl-dev-$installed
link=$root/third_party/windows/openssl

built() { # <version>
  local dir=$cache_root/$1
  [ -f "$dir/.stamp" ] && [ "$(cat "$dir/.stamp")" = "openssl=$1 configure=$options folders=${folders[*]}" ] &&
    [ -f "$dir/lib/libssl.a" ] && [ -f "$dir/lib/libcrypto.a" ] && [ -f "$dir/include/openssl/ssl.h" ]
}

version=$(cat "$chosen" 2>/dev/null || true)
if [ -z "$version" ] || ! built "$version"; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  . /etc/os-release
  # Source entries for every suite of this release the machine uses.
  lines=()
  for suite in "$VERSION_CODENAME" "$VERSION_CODENAME-updates" "$VERSION_CODENAME-security"; do
    mirror=$(apt_mirror_for "$suite")
    [ -n "$mirror" ] && lines+=("deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $suite main")
  done
  if [ ${#lines[@]} -eq 0 ]; then
    echo "30-openssl-mingw64: no apt source for $VERSION_CODENAME (run apt-get update?)" >&2
    exit 1
  fi
  private_apt_setup "$work/apt" "${lines[@]}"
  apt-get "${apt_opts[@]}" update
  # The installed version first, then the others newest first; a mirror may list a version whose
  # files it no longer (or not yet) serves.
  mapfile -t offered < <(apt-cache "${apt_opts[@]}" showsrc openssl | sed -n 's/^Version: //p' |
    sort -r -V -u)
  candidates=()
  for v in "${offered[@]}"; do [ "$v" = "$installed" ] && candidates+=("$v"); done
  for v in "${offered[@]}"; do [ "$v" != "$installed" ] && candidates+=("$v"); done
  version=""
  for v in "${candidates[@]}"; do
    if built "$v"; then version=$v; break; fi
    rm -rf "$work/src"
    mkdir "$work/src"
    # apt checks the files against the signed source index.
    if (cd "$work/src" && apt-get "${apt_opts[@]}" source --download-only "openssl=$v" 2>/dev/null); then
      version=$v
      break
    fi
    echo "30-openssl-mingw64: openssl $v is listed but not served; trying the next version"
  done
  if [ -z "$version" ]; then
    echo "30-openssl-mingw64: the mirror serves no openssl source for $VERSION_CODENAME" >&2
    exit 1
  fi
fi

if ! built "$version"; then
  cache=$cache_root/$version
  # The unpacked tree gets Debian's patches.
  (cd "$work/src" && dpkg-source --no-check -x openssl_*.dsc tree >/dev/null)

  echo "30-openssl-mingw64: building openssl $version for mingw64 (takes minutes)"
  rm -rf "$cache"
  mkdir -p "$cache"
  (
    cd "$work/src/tree"
    # shellcheck disable=SC2086
    ./Configure $options --cross-compile-prefix=x86_64-w64-mingw32- CC=gcc-posix --prefix="$cache" \
      --libdir=lib >"$work/configure.log" 2>&1 || { tail -30 "$work/configure.log" >&2; exit 1; }
    make -j "$(nproc)" build_libs "${folders[@]}" >"$work/build.log" 2>&1 || { tail -30 "$work/build.log" >&2; exit 1; }
    make install_dev "${folders[@]}" >"$work/install.log" 2>&1 || { tail -30 "$work/install.log" >&2; exit 1; }
    # The folders must have reached the library as given.
    for folder in "${folders[@]}"; do
      grep -aqF "${folder%%=*}: \"${folder#*=}\"" "$cache/lib/libcrypto.a" ||
        { echo "30-openssl-mingw64: ${folder%%=*} did not reach libcrypto" >&2; exit 1; }
    done
  )
  echo "openssl=$version configure=$options folders=${folders[*]}" >"$cache/.stamp"
fi
echo "$version" >"$chosen"
cache=$cache_root/$version

mkdir -p "$(dirname "$link")"
if [ "$(readlink "$link" 2>/dev/null)" != "$cache" ]; then
  rm -rf "$link"
  ln -s "$cache" "$link"
fi
