#!/usr/bin/env bash
# The trained voices of the speech library: each .onnx and .onnx.json of talvox/voices/voices.lock,
# fetched once by name from the Hugging Face model hub into the per-user cache, checked against the
# lock's sizes and SHA-256 sums, and linked into third_party/voices, where the build finds them.
# A second run only compares the stamp. When the hub cannot be reached the step warns and succeeds:
# the build then carries its generated stand-in voices, and says so.
#
#   HF_ENDPOINT  the hub's address (default https://huggingface.co); the other HF_* settings pass on.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
lock=$root/talvox/voices/voices.lock
endpoint=${HF_ENDPOINT:-https://huggingface.co}
endpoint=${endpoint%/}
key=$(sha256sum "$lock" | cut -c1-16)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/corvane/voices/$key
link=$root/third_party/voices

link_cache() {
  mkdir -p "$(dirname "$link")"
  if [ "$(readlink "$link" 2>/dev/null)" != "$cache" ]; then
    rm -rf "$link"
    ln -s "$cache" "$link"
  fi
}

voice_count=$(awk '$1 == "voice"' "$lock" | wc -l)
mapfile -t files < <(awk '$1 == "file" { print $2 " " $3 " " $4 }' "$lock")

# Every file present with its size, and the stamp of a run that checked their sums.
cached() {
  [ -f "$cache/.stamp" ] && [ "$(cat "$cache/.stamp")" = "$key" ] || return 1
  local name size sum
  for entry in "${files[@]}"; do
    read -r name size sum <<<"$entry"
    [ "$(stat -c %s "$cache/$name" 2>/dev/null)" = "$size" ] || return 1
  done
}

if cached; then
  link_cache
  exit 0
fi

warn() {
  {
    echo
    echo "################################################################################"
    echo "25-voices: WARNING: the trained voices could not be fetched."
    echo "25-voices: $1"
    echo "25-voices: The speech library will be built with its generated STAND-IN voices,"
    echo "25-voices: which make tones, not speech. Run scripts/bootstrap again once"
    echo "25-voices: $endpoint can be reached, then reconfigure the build."
    echo "################################################################################"
    echo
  } >&2
}

# "<repository> <revision> <path>" of a file name, from the voice line whose path it ends.
path_of() {
  awk -v n="$1" '$1 == "voice" {
    base = $6; sub(/.*\//, "", base)
    if (n == base ".onnx" || n == base ".onnx.json") print $4 " " $5 " " $6 substr(n, length(base) + 1)
  }' "$lock"
}

mkdir -p "$(dirname "$cache")"
work=$(mktemp -d "$(dirname "$cache")/fetch.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "25-voices: fetching ${#files[@]} voice files from $endpoint"
for entry in "${files[@]}"; do
  read -r name size sum <<<"$entry"
  read -r repo revision path <<<"$(path_of "$name")"
  if [ -z "${path:-}" ]; then
    echo "25-voices: $name has no voice line in $lock" >&2
    exit 1
  fi
  # A file kept from an earlier, interrupted run is taken again only if its sum still matches.
  if [ -f "$cache/$name" ] && [ "$(stat -c %s "$cache/$name")" = "$size" ] &&
    [ "$(sha256sum "$cache/$name" | cut -d' ' -f1)" = "$sum" ]; then
    cp --reflink=auto "$cache/$name" "$work/$name"
    continue
  fi
  url=$endpoint/$repo/resolve/$revision/$path
  if ! curl --fail --silent --show-error --location --retry 2 --connect-timeout "${HF_HUB_ETAG_TIMEOUT:-10}" \
    --output "$work/$name" "$url"; then
    warn "$url could not be downloaded."
    exit 0
  fi
  got=$(sha256sum "$work/$name" | cut -d' ' -f1)
  if [ "$got" != "$sum" ] || [ "$(stat -c %s "$work/$name")" != "$size" ]; then
    rm -f "$work/$name"
    warn "$name from $url is not the file the lock names (SHA-256 $got, want $sum): refused."
    exit 0
  fi
done

rm -rf "$cache"
mkdir -p "$cache"
for entry in "${files[@]}"; do
  read -r name _ <<<"$entry"
  mv "$work/$name" "$cache/$name"
done
echo "$key" >"$cache/.stamp"
link_cache
echo "25-voices: $voice_count voices in $cache"
