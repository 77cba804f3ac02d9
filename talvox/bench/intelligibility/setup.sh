#!/usr/bin/env bash
# Makes the recogniser's virtual environment from requirements.txt, once: a stamp holds the
# requirements' SHA-256, and while it matches this only checks. Prints the environment's path.
#   INTELLIGIBILITY_VENV  where it goes (default ~/.cache/corvane/asr-venv)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
venv=${INTELLIGIBILITY_VENV:-${XDG_CACHE_HOME:-$HOME/.cache}/corvane/asr-venv}
want=$(sha256sum "$here/requirements.txt" | cut -d' ' -f1)
mkdir -p "$(dirname "$venv")"
exec 9>"$venv.lock"
flock 9  # two test runs at once make it once
if [ "$(cat "$venv/.stamp" 2>/dev/null)" != "$want" ]; then
  echo "intelligibility: making the recogniser's environment in $venv (PyTorch: a few GB, a minute or two)" >&2
  rm -rf "$venv"
  python3 -m venv "$venv"
  started=$(date +%s)
  "$venv/bin/pip" install --quiet --no-input -r "$here/requirements.txt" >&2
  echo "intelligibility: environment made in $(( $(date +%s) - started )) s" >&2
  echo "$want" >"$venv/.stamp"
fi
echo "$venv"
