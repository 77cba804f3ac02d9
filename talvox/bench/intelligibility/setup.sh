#!/usr/bin/env bash
# Makes the recogniser's virtual environment from requirements.txt, once, and prints its path. The
# default path carries the requirements' SHA-256, so a change of them makes a new environment beside
# the old one and never replaces an environment that another run may be using; a stamp in it holds
# the full sum, and while it matches this only checks.
#   INTELLIGIBILITY_VENV  where it goes instead
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
want=$(sha256sum "$here/requirements.txt" | cut -d' ' -f1)
venv=${INTELLIGIBILITY_VENV:-${XDG_CACHE_HOME:-$HOME/.cache}/corvane/asr-venv-${want:0:12}}
mkdir -p "$(dirname "$venv")"
exec 9>"$venv.lock"
flock 9  # two test runs at once make it once
if [ "$(cat "$venv/.stamp" 2>/dev/null)" != "$want" ]; then
  echo "intelligibility: making the recogniser's environment in $venv (about 0.5 GB)" >&2
  rm -rf "$venv"
  python3 -m venv "$venv"
  started=$(date +%s)
  "$venv/bin/pip" install --quiet --no-input -r "$here/requirements.txt" >&2
  echo "intelligibility: environment made in $(( $(date +%s) - started )) s" >&2
  echo "$want" >"$venv/.stamp"
fi
echo "$venv"
