#!/usr/bin/env bash
# The voice table's reader (talvox/cmake/TalvoxVoiceTable.cmake) as the fetch step runs it: what it
# writes for a good table, which changes move the key, and a table of locks it must refuse, each with
# the line it names.
#   voice_table_test.sh <cmake> <TalvoxVoiceTable.cmake>
set -euo pipefail
cmake=$1
reader=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
sum_a=$(printf 'a%.0s' {1..64})
sum_b=$(printf 'b%.0s' {1..64})
voice="voice 1001 1004 1003 owner/voices rev en/x/en_XX-x"
lexicon="lexicon 1003 words"
files="file en_XX-x.onnx 10 $sum_a
file en_XX-x.onnx.json 20 $sum_b"

read_table() {  # <lock text>: the reader's output in $work/list, its messages in $work/out, status in $status
  printf '%s\n' "$1" >"$work/voices.lock"
  rm -f "$work/list"
  status=0
  "$cmake" -DTALVOX_VOICE_LOCK="$work/voices.lock" -DTALVOX_FETCH_LIST="$work/list" -P "$reader" \
    >"$work/out" 2>&1 || status=$?
}
key_of() {
  read_table "$1"
  [ "$status" -eq 0 ] || fail "a good table was refused: $(cat "$work/out")"
  head -n1 "$work/list"
}

# A good table: the key, then each file with where the hub keeps it.
read_table "# a comment
$voice

$lexicon
$files"
[ "$status" -eq 0 ] || fail "a good table was refused: $(cat "$work/out")"
expected="file en_XX-x.onnx 10 $sum_a owner/voices rev en/x/en_XX-x.onnx
file en_XX-x.onnx.json 20 $sum_b owner/voices rev en/x/en_XX-x.onnx.json"
[ "$(tail -n +2 "$work/list")" = "$expected" ] || fail "fetch list: $(cat "$work/list")"
grep -qE '^key [0-9a-f]{16}$' "$work/list" || fail "no key: $(head -n1 "$work/list")"

# The key names the fetched files: a new pairing or word list keeps it, another file moves it.
base=$(key_of "$voice
$lexicon
$files")
[ "$(key_of "voice 1002 1005 1006 owner/voices rev en/x/en_XX-x
lexicon 1006 other
$files")" = "$base" ] || fail "a new pairing changed the key"
[ "$(key_of "$voice
$lexicon
${files/10 $sum_a/11 $sum_a}")" != "$base" ] || fail "another size kept the key"
[ "$(key_of "voice 1001 1004 1003 owner/voices rev2 en/x/en_XX-x
$lexicon
$files")" != "$base" ] || fail "another revision kept the key"

# Locks to refuse: "<line number>|<what the message says>|<lock>".
cases=(
  "2|twice|$voice
$voice
$lexicon
$files"
  "2|belongs to two models|$voice
voice 1002 1004 1003 owner/voices rev en/x/en_XX-y
$lexicon
$files"
  "1|has no lexicon line|voice 1001 1004 1009 owner/voices rev en/x/en_XX-x
$lexicon
$files"
  "1|no file line for en_XX-x.onnx.json|$voice
$lexicon
file en_XX-x.onnx 10 $sum_a"
  "-|belong to no voice|$voice
$lexicon
$files
file stray.onnx 1 $sum_a"
  "4|file <name> <bytes> <sha256>|$voice
$lexicon
file en_XX-x.onnx 10 $sum_a
file en_XX-x.onnx.json 20 not-a-sum"
  "1|16-bit number|voice 70000 1004 1003 owner/voices rev en/x/en_XX-x
$lexicon
$files"
  "1|not a voice (7 fields)|voice 1001 1004 owner/voices rev en/x/en_XX-x
$lexicon
$files"
  "2|not a new 16-bit number|$lexicon
$lexicon
$voice
$files"
  "-|no voice lines|$lexicon"
)
for entry in "${cases[@]}"; do
  IFS="|" read -r line what _ <<<"$entry"
  lock=${entry#*|*|}
  read_table "$lock"
  [ "$status" -ne 0 ] || fail "taken, but must be refused ($what): $lock"
  [ ! -e "$work/list" ] || fail "a refused table wrote a fetch list ($what)"
  message=$(tr -s ' \n' ' ' <"$work/out")
  [[ "$message" == *"$what"* ]] || fail "the refusal does not say '$what': $message"
  if [ "$line" != - ]; then
    [[ "$message" == *"voices.lock:$line:"* ]] || fail "the refusal does not name line $line: $message"
  fi
done
echo "voice table: good table, key and ${#cases[@]} refused locks as expected"
