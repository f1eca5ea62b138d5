#!/usr/bin/env bash
# The demo scripts/run plays without a display: it runs to its end, takes its eight pictures, and its fight beats rivals.
set -euo pipefail
bin="$(realpath "$1")"; out="$(realpath -m "$2")"
rm -rf "$out"; mkdir -p "$out"
root="$(cd "$(dirname "$0")/../.." && pwd)"
fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$out"
"$bin" --headless --save-dir "$out/save" --script "$root/assets/demo.script" > answers.json 2> game.err \
  || fail "the demo stopped: $(tail -3 game.err)"
[ "$(ls demo-*.png | wc -l)" -eq 8 ] || fail "not the eight pictures: $(ls)"
python3 - answers.json <<'P' || fail "the demo's fight beat no rival; the game has changed under it: play it again with scripts/record-demo"
import json, sys
store = {}
for line in open(sys.argv[1]):
    store.update(json.loads(line).get("store", {}))
best = store.get("jp.quorbelstane.app.pindol.Game2.Variable.highscore.value", 0)
assert best >= 1, best
print("demo: %d rivals beaten" % best)
P
echo "demo: ok"
