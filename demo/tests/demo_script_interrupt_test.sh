#!/usr/bin/env bash
# scripts/demo interrupted the way a terminal does it: Ctrl-C to the whole process group while the
# demo runs, and again while it cleans up. Nothing it started may outlive it, and its outputs go to
# the build folder it was given.
#   demo_script_interrupt_test.sh <scripts/demo> <build folder>
set -uo pipefail
demo_script=$1
build=$2
log=$(mktemp -t demo-script-test.XXXXXX)
started=$(mktemp -t demo-script-start.XXXXXX)
trap 'rm -f "$log" "$started"' EXIT

# Its own process group, so a signal to the group reaches only what this run started. Job control
# also keeps the shell from starting it with Ctrl-C ignored, which a script could not trap.
set -m
CORVANE_DEMO_BUILD=$build "$demo_script" >"$log" 2>&1 </dev/null &
group=$!
set +m

wait_for() { # <text> <tenths of a second>
  for _ in $(seq "$2"); do
    grep -qF -- "$1" "$log" && return 0
    kill -0 "$group" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
left_running() { pgrep -g "$group" >/dev/null; }
fail() {
  echo "FAIL: $1"
  echo "--- scripts/demo printed:"
  cat "$log"
  pkill -KILL -g "$group" 2>/dev/null
  exit 1
}

wait_for "== starting corvane-demo" 1200 || fail "the demo never started"
# The stand-in keeps the new aircraft's id to itself, so the demo is still waiting for it when the
# clean-up begins, and the second Ctrl-C surely comes while the clean-up runs.
control=$(sed -n 's/.*control 127\.0\.0\.1:\([0-9]*\)).*/\1/p' "$log" | head -1)
[ -n "$control" ] || fail "no control port in the demo's output"
exec 3<>"/dev/tcp/127.0.0.1/$control" || fail "no control connection"
echo hold-ids >&3
read -r -t 5 reply <&3
exec 3>&-
[ "$reply" = ok ] || fail "hold-ids answered '$reply'"
wait_for "injectAircraft(" 600 || fail "the demo never injected its aircraft"
kill -INT -- "-$group"
wait_for "== interrupted" 100 || fail "the first Ctrl-C was not seen"
kill -INT -- "-$group"

status=""
for _ in $(seq 300); do
  if ! kill -0 "$group" 2>/dev/null; then
    wait "$group"
    status=$?
    break
  fi
  sleep 0.1
done
[ -n "$status" ] || fail "scripts/demo still runs 30 s after the second Ctrl-C"
[ "$status" -eq 130 ] || fail "scripts/demo ended with status $status, not 130"
for _ in $(seq 20); do left_running || break; sleep 0.1; done
if left_running; then fail "left running: $(pgrep -a -g "$group" | tr '\n' ';')"; fi
grep -qF "hurrying" "$log" || fail "the second Ctrl-C did not hurry the clean-up"
# The airport picture is drawn before the aircraft is injected.
[ "$build/demo/KCVR.svg" -nt "$started" ] || fail "no new airport picture in $build/demo"
checkout_build=$(cd "$(dirname "$demo_script")/.." && pwd)/build
if [ "$(cd "$build" && pwd)" != "$checkout_build" ] && [ "$checkout_build/demo/KCVR.svg" -nt "$started" ]; then
  fail "the demo wrote into $checkout_build, not beside the build it was given"
fi
echo "PASS"
