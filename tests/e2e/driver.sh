#!/usr/bin/env bash
# The headless driver end to end: JSON answers, the same output twice, pipes, bad input.
source "$(dirname "$0")/lib/e2e.sh" "$@"

cat > "$out/script.txt" <<'S'
# a short run that prints every kind of answer
wait 3
scene
store
sounds
host
tap 480 320
frames 30
shot shot.png
scene
quit
S
run() { (cd "$out" && "$bin" --headless --save-dir "$out/save-$1" --seed 5 --clock 1800000000 --script script.txt > "run-$1.json" 2> "run-$1.err"); }
run a || fail "first run exited $?"
run b || fail "second run exited $?"
cmp -s "$out/run-a.json" "$out/run-b.json" || { diff "$out/run-a.json" "$out/run-b.json" | head; fail "two runs differ"; }
[ "$(wc -l < "$out/run-a.json")" -eq 5 ] || fail "expected 5 answer lines"
python3 - "$out/run-a.json" <<'P' || fail "answers are not the expected JSON"
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1])]
assert list(lines[0]) == ["scene"] and lines[0]["scene"]["class"], lines[0]
for k in ("class", "tag", "x", "y", "w", "h", "visible", "opacity", "color", "children"):
    assert k in lines[0]["scene"], k
assert list(lines[1]) == ["store"] and isinstance(lines[1]["store"], dict)
assert list(lines[2]) == ["sounds"] and isinstance(lines[2]["sounds"], list)
assert list(lines[3]) == ["host"] and isinstance(lines[3]["host"], list)
assert list(lines[4]) == ["scene"]
P
python3 -c "import sys; d=open('$out/shot.png','rb').read(8); sys.exit(d != b'\x89PNG\r\n\x1a\n')" || fail "shot is not a PNG"

# Interactive: answers come back while the input pipe stays open.
mkfifo "$out/in"
(cd "$out" && "$bin" --headless --save-dir "$out/save-i" --script - < "$out/in" > "$out/inter.json" 2>/dev/null) &
pid=$!
exec 3> "$out/in"
echo "store" >&3
for _ in $(seq 100); do [ -s "$out/inter.json" ] && break; sleep 0.1; done
[ -s "$out/inter.json" ] || fail "no answer while the pipe is open"
echo "quit" >&3
exec 3>&-
wait $pid || fail "interactive run exited $?"

# Bad input: a malformed line names its number and exits 2.
printf 'wait 1\nfly away\n' > "$out/bad.txt"
set +e
(cd "$out" && "$bin" --headless --save-dir "$out/save-bad" --script bad.txt > /dev/null 2> "$out/bad.err")
status=$?
"$bin" --frame nonsense > /dev/null 2>&1
ostatus=$?
set -e
[ $status -eq 2 ] || fail "bad script exited $status, not 2"
grep -q "line 2" "$out/bad.err" || fail "bad script error does not name line 2"
[ $ostatus -eq 2 ] || fail "bad option exited $ostatus, not 2"
echo "driver: ok"
