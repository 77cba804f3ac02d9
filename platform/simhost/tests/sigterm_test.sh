#!/bin/sh
# Starts simhost, waits (bounded) for its ready line, sends SIGTERM, and expects a clean exit 0.
simhost=$1
out=$2
"$simhost" --port 0 >"$out" 2>&1 </dev/null &
pid=$!
tries=0
until grep -q "simhost ready on" "$out"; do
  tries=$((tries + 1))
  if [ "$tries" -gt 200 ]; then
    echo "no ready line"; kill "$pid"; exit 1
  fi
  sleep 0.05
done
kill -TERM "$pid"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || { echo "exit status $status"; cat "$out"; exit 1; }
