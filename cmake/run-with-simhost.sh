#!/bin/sh
# run-with-simhost.sh <simhost> <command> [args...]
# Starts the Linux simulator stand-in on free loopback ports, runs the command with SIMCONNECT_HOST
# and SIMHOST_CONTROL naming them, and stops the stand-in again. Used for Windows programs under
# Wine, which reach Linux loopback sockets but cannot own a Linux child process. Exits with the
# command's exit code.
set -u
simhost=$1
shift
dir=$(mktemp -d)
"$simhost" --port 0 --control-port 0 --manual-clock </dev/null >"$dir/out" 2>"$dir/err" &
pid=$!
stop() {
  kill -TERM "$pid" 2>/dev/null
  i=0
  while kill -0 "$pid" 2>/dev/null && [ $i -lt 50 ]; do
    sleep 0.1
    i=$((i + 1))
  done
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  rm -rf "$dir"
}
trap stop EXIT
trap 'exit 143' TERM INT

i=0
until grep -q '^control on ' "$dir/out"; do
  if ! kill -0 "$pid" 2>/dev/null || [ $i -ge 300 ]; then
    echo "run-with-simhost: simhost did not start" >&2
    cat "$dir/err" >&2
    exit 1
  fi
  sleep 0.1
  i=$((i + 1))
done
SIMCONNECT_HOST=$(sed -n 's/^simhost ready on //p' "$dir/out")
SIMHOST_CONTROL=$(sed -n 's/^control on //p' "$dir/out")
export SIMCONNECT_HOST SIMHOST_CONTROL
"$@"
