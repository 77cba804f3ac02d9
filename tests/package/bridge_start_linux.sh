#!/bin/sh
# The unpacked Linux bridge starts from its own folder (its client library found through its run
# path, nothing of the build folder on the search path), logs both version lines, and without a
# certificate in its working folder ends through the fatal-error handler with status 255.
#   bridge_start_linux.sh TOP VERSION_FILE
set -u
top=$1 version=$(head -n1 "$2")
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
data=$home/profile/AppData/LocalLow/Halvern/Corvane
mkdir -p "$data" "$home/work"
# A port of its own: the relay ports are the other tests' to hold.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf '{"sim_port":%s,"key_bindings":[0,0,0,0,0]}' "$port" >"$data/config.json"
cd "$home/work"
env -u LD_LIBRARY_PATH USERPROFILE="$home/profile" timeout 20 "$top/bin/aerohub" >/dev/null 2>&1
status=$?
log=$(cat "$data/corvane.log" 2>/dev/null)
echo "$log"
fail=0
[ "$status" = 255 ] || { echo "FAIL: exit status $status, not 255"; fail=1; }
echo "$log" | grep -qF -- "----  Running aerohub version: $version ----" || { echo "FAIL: no banner"; fail=1; }
echo "$log" | grep -qF -- "Starting server version: '$version', at: 127.0.0.1:$port" || { echo "FAIL: no server line"; fail=1; }
echo "$log" | grep -qF -- "Panic error: " || { echo "FAIL: no panic line"; fail=1; }
exit $fail
