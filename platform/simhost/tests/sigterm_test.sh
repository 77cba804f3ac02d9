#!/bin/sh
# Starts simhost, waits (bounded) for its ready line, sends SIGTERM, and expects a clean exit 0.
simhost=$1
out=$2
# Emptied here, not by the child's redirection: a ready line left from the last run must not be read
# before the child has even become simhost.
: >"$out"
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
