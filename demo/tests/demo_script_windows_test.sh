#!/usr/bin/env bash
# demo_script_windows_test.sh <scripts/demo> <Windows build folder> <Linux build folder>
# `scripts/demo windows` runs to its end: every step done, the picture and the sentence kept in the
# Windows build's demo folder, and nothing of it left running.
set -u
demo=$1 build=$2 host=$3
out="$build/demo"
rm -f "$out/KCVR.svg" "$out/atc-sentence.wav" "$out/atc-sentence-radio.wav" "$out/live-view.png"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
CORVANE_DEMO_BUILD="$build" CORVANE_DEMO_HOST_BUILD="$host" timeout 300 "$demo" windows >"$log" 2>&1
status=$?
fail() {
  echo "demo_script_windows: $1" >&2
  cat "$log" >&2
  exit 1
}
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q '^All steps done\.' "$log" || fail "the demo client did not finish its steps"
grep -q 'aerohub ended by itself, status 0' "$log" || fail "the bridge did not end by itself on Quit"
[ -s "$out/KCVR.svg" ] || fail "no airport picture in $out"
# A WAV file of some length: the header alone is 44 bytes.
[ "$(stat -c %s "$out/atc-sentence.wav" 2>/dev/null || echo 0)" -gt 10000 ] || fail "no spoken sentence in $out"
[ "$(stat -c %s "$out/atc-sentence-radio.wav" 2>/dev/null || echo 0)" -gt 10000 ] || fail "no radio sentence in $out"
grep -q '== the bridge.s live view: http://127.0.0.1:57698/aerohub-view/' "$log" || fail "the live view's address was not shown"
[ "$(head -c 4 "$out/live-view.png" 2>/dev/null | tail -c 3)" = PNG ] || fail "no screenshot of the live view in $out"
echo "demo_script_windows: all steps done, outputs kept in $out"
