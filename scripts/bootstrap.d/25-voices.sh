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
# The lock's own reader, the one the build uses: the key and one line per file to fetch,
# "file <name> <bytes> <sha256> <repository> <revision> <path>".
table=$(cd "$(dirname "$0")/../.." && pwd)/talvox/cmake/TalvoxVoiceTable.cmake
list=$(mktemp)
trap 'rm -f "$list"' EXIT
cmake -DTALVOX_VOICE_LOCK="$lock" -DTALVOX_FETCH_LIST="$list" -P "$table" >&2
{
  read -r _ key
  mapfile -t files
} <"$list"
voices=${XDG_CACHE_HOME:-$HOME/.cache}/corvane/voices
cache=$voices/$key
link=$root/third_party/voices

link_cache() {
  mkdir -p "$(dirname "$link")"
  if [ "$(readlink "$link" 2>/dev/null)" != "$cache" ]; then
    rm -rf "$link"
    ln -s "$cache" "$link"
  fi
}

# Every file present with its size, and the stamp of a run that checked their sums.
cached() {
  [ -f "$cache/.stamp" ] && [ "$(cat "$cache/.stamp")" = "$key" ] || return 1
  local name size
  for entry in "${files[@]}"; do
    read -r _ name size _ <<<"$entry"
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

# A file with the given sum kept in this cache by an earlier, interrupted run, or in the cache of
# another lock (one that named or paired the voices otherwise).
kept() {
  local name=$1 size=$2 sum=$3 candidate
  for candidate in "$cache/$name" "$voices"/*/"$name"; do
    if [ -f "$candidate" ] && [ "$(stat -c %s "$candidate")" = "$size" ] &&
      [ "$(sha256sum "$candidate" | cut -d' ' -f1)" = "$sum" ]; then
      echo "$candidate"
      return 0
    fi
  done
  return 1
}

mkdir -p "$voices"
work=$(mktemp -d "$voices/fetch.XXXXXX")
trap 'rm -rf "$work" "$list"' EXIT
echo "25-voices: gathering ${#files[@]} voice files (copies of earlier runs whose sums match, the rest from $endpoint)"
for entry in "${files[@]}"; do
  read -r _ name size sum repo revision path <<<"$entry"
  if found=$(kept "$name" "$size" "$sum"); then
    cp --reflink=auto "$found" "$work/$name"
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
  read -r _ name _ <<<"$entry"
  mv "$work/$name" "$cache/$name"
done
echo "$key" >"$cache/.stamp"
link_cache
echo "25-voices: ${#files[@]} voice files in $cache"
