#!/usr/bin/env bash
# scripts/bootstrap.d/25-voices.sh against a model hub of its own on loopback, with a lock of small
# files: a good fetch and the no-op second run, a lock that pairs the voice otherwise (no new fetch),
# a file that fails its SHA-256, a hub that cannot be reached, and a lock the reader refuses. Each case has its own tree and cache; nothing of the real ones is touched.
#   voices_fetch_test.sh <scripts/bootstrap.d/25-voices.sh>
set -euo pipefail
step=$1
work=$(mktemp -d)
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The hub: files under <repository>/resolve/<revision>/<path>, as the real one serves them.
rev=0123456789abcdef0123456789abcdef01234567
hub=$work/hub/owner/voices/resolve/$rev/en/test
mkdir -p "$hub"
printf 'model bytes of a tiny voice\n' >"$hub/en_XX-test-tiny.onnx"
printf '{"phoneme_id_map": {"a": [14]}}\n' >"$hub/en_XX-test-tiny.onnx.json"
lock_line() { echo "file $(basename "$1") $(stat -c %s "$1") $(sha256sum "$1" | cut -d' ' -f1)"; }
make_tree() {  # <tree> [<voice line>]
  mkdir -p "$1/talvox/voices"
  {
    echo "${2:-voice 1001 1004 1003 owner/voices $rev en/test/en_XX-test-tiny}"
    echo "lexicon 1003 words"
    echo "lexicon 1006 words"
    lock_line "$hub/en_XX-test-tiny.onnx"
    lock_line "$hub/en_XX-test-tiny.onnx.json"
  } >"$1/talvox/voices/voices.lock"
}

# A file server on a free loopback port; it stops by itself after a minute.
python3 - "$work/hub" "$work/port" <<'EOF' &
import functools, http.server, sys, threading
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass
handler = functools.partial(Quiet, directory=sys.argv[1])
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
open(sys.argv[2], "w").write(str(server.server_address[1]))
threading.Timer(60, server.shutdown).start()
server.serve_forever()
EOF
server_pid=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
[ -s "$work/port" ] || fail "the file server did not start"
endpoint=http://127.0.0.1:$(cat "$work/port")

run_step() {  # <tree> <cache> <endpoint>: the step's output in $work/out, its status in $status
  status=0
  XDG_CACHE_HOME=$2 HF_ENDPOINT=$3 bash "$step" "$1" >"$work/out" 2>&1 || status=$?
}

# 1. A good fetch: the files in the cache with the stamp, linked into third_party/voices.
make_tree "$work/good"
run_step "$work/good" "$work/cache-good" "$endpoint"
[ "$status" -eq 0 ] || fail "good fetch exited $status: $(cat "$work/out")"
link=$work/good/third_party/voices
[ -f "$link/.stamp" ] || fail "no stamp behind $link"
cmp -s "$link/en_XX-test-tiny.onnx" "$hub/en_XX-test-tiny.onnx" || fail "the model was not fetched whole"
cmp -s "$link/en_XX-test-tiny.onnx.json" "$hub/en_XX-test-tiny.onnx.json" || fail "the configuration differs"

# 2. The second run asks nobody: with the hub gone it still says nothing and succeeds.
run_step "$work/good" "$work/cache-good" http://127.0.0.1:9
[ "$status" -eq 0 ] && [ ! -s "$work/out" ] || fail "second run was not a quiet no-op: $(cat "$work/out")"

# 3. Another pairing of the same files (configuration, lexicon) fetches nothing: same key, same files.
make_tree "$work/repaired" "voice 1002 1005 1006 owner/voices $rev en/test/en_XX-test-tiny"
run_step "$work/repaired" "$work/cache-good" http://127.0.0.1:9
[ "$status" -eq 0 ] && [ ! -s "$work/out" ] || fail "a new pairing fetched again: $(cat "$work/out")"
[ "$(readlink "$work/repaired/third_party/voices")" = "$(readlink "$link")" ] ||
  fail "a new pairing was given another cache folder"

# 4. A file that is not the one the lock names (same size, other bytes) is refused: no stamp, no link.
make_tree "$work/bad"
printf 'model bytes of a tiny vOice\n' >"$hub/en_XX-test-tiny.onnx"
run_step "$work/bad" "$work/cache-bad" "$endpoint"
[ "$status" -eq 0 ] || fail "a refused file must not fail the bootstrap (exit $status)"
grep -q "WARNING" "$work/out" && grep -q "refused" "$work/out" && grep -q "STAND-IN" "$work/out" ||
  fail "no loud warning for the refused file: $(cat "$work/out")"
[ ! -e "$work/bad/third_party/voices" ] || fail "a refused file was linked"
[ -z "$(find "$work/cache-bad" -name .stamp)" ] || fail "a refused file got a stamp"

# 5. No hub at all (a closed loopback port): the same loud warning, and success.
make_tree "$work/offline"
run_step "$work/offline" "$work/cache-offline" http://127.0.0.1:9
[ "$status" -eq 0 ] || fail "an unreachable hub must not fail the bootstrap (exit $status)"
grep -q "WARNING: the trained voices could not be fetched" "$work/out" || fail "no warning: $(cat "$work/out")"
[ ! -e "$work/offline/third_party/voices" ] || fail "something was linked without a hub"
# 6. A lock whose voice has no lexicon line, or whose file line names no voice, stops the step with
# the line it could not use; nothing is fetched or linked.
for bad in "voice 1001 1004 1009 owner/voices $rev en/test/en_XX-test-tiny" \
  "voice 1001 1004 1003 owner/voices $rev en/test/en_XX-other"; do
  rm -rf "$work/malformed"
  make_tree "$work/malformed" "$bad"
  run_step "$work/malformed" "$work/cache-malformed" "$endpoint"
  [ "$status" -ne 0 ] || fail "a malformed lock was taken: $bad"
  grep -q "voices.lock:1" "$work/out" || grep -q "belong to no voice" "$work/out" ||
    fail "the refusal does not say where: $(cat "$work/out")"
  [ ! -e "$work/malformed/third_party/voices" ] || fail "a malformed lock was linked"
done
echo "voices fetch: good, no-op, re-paired, refused, offline and malformed cases as expected"
