#!/usr/bin/env bash
# The first tutorial steps from a fresh save: break the tree, then the rock; the tutorial points at the workshop.
set -euo pipefail
bin="$1"; out="$2"
rm -rf "$out"; mkdir -p "$out"
fail() { echo "FAIL: $*" >&2; exit 1; }

# On the default 1136 x 640 canvas the field starts at (293, 5): the tutorial tree stands on
# (513, 145) and the rock on (788, 75), both by their bottom centre.
cat > "$out/script.txt" <<'S'
wait 6
scene
store
hold 513 200 1
frames 10
scene
store
hold 788 100 1
frames 10
scene
store
sounds
background
store
foreground
wait 4
shot tutorial_start.png
quit
S
(cd "$out" && "$bin" --headless --save-dir "$out/save" --seed 7 --clock 1800000000 --script script.txt \
  > "$out/run.json" 2> "$out/run.err") || fail "run exited $? ($(tail -3 "$out/run.err"))"

python3 - "$out/run.json" <<'P' || fail "the tutorial did not go as expected"
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1])]
scenes = [l["scene"] for l in lines if "scene" in l]
stores = [l["store"] for l in lines if "store" in l]
sounds = [l["sounds"] for l in lines if "sounds" in l]
assert len(scenes) == 3 and len(stores) == 4 and len(sounds) == 1, (len(scenes), len(stores))
P = "jp.quorbelstane.app.pindol."

def nodes(n):
    yield n
    for c in n.get("children", []):
        yield from nodes(c)

def objects(scene):
    return [n for n in nodes(scene) if n["class"] == "ObjectSprite"]

def arrows(scene):
    return [n for n in nodes(scene) if n.get("frame") == "tutorial_arrow" and n["visible"]]

def items(store):
    return {int(k.rsplit(".", 1)[1]): v for k, v in store.items() if k.startswith(P + "Collection.Item.num.")}

def mode(store):
    return store[P + "Game2.tutorialMode"]

# 1. The tree alone on the field, the arrow over it; nothing collected yet.
objs = objects(scenes[0])
assert [o["frame"] for o in objs] == ["object_tree0"], objs
tree = objs[0]
assert abs(tree["x"] + tree["w"] / 2 - 513) < 1 and abs(tree["y"] - 145) < 1, tree
assert len(arrows(scenes[0])) == 1 and abs(arrows(scenes[0])[0]["y"] - 345) <= 30, arrows(scenes[0])
assert mode(stores[0]) == 0 and sum(items(stores[0]).values()) == 0

# 2. The tree broke: the rock stands in its place in the tutorial, the arrow above it. The
# materials are counted but not yet written (they are saved when the title world is left).
assert [o["frame"] for o in objects(scenes[1])] == ["object_rock0"], objects(scenes[1])
rock = objects(scenes[1])[0]
assert abs(rock["x"] + rock["w"] / 2 - 788) < 1 and abs(rock["y"] - 75) < 1, rock
assert abs(arrows(scenes[1])[0]["y"] - 185) <= 30, arrows(scenes[1])
assert mode(stores[1]) == 0 and sum(items(stores[1]).values()) == 0, items(stores[1])

# 3. The rock broke: the break step is done and the arrow points at the workshop button.
assert objects(scenes[2]) == [], objects(scenes[2])
arrow = arrows(scenes[2])[0]
assert abs(arrow["x"] + arrow["w"] / 2 - (1136 - 60)) < 1 and 70 <= arrow["y"] <= 100, arrow
assert mode(stores[2]) == 1
assert sum(items(stores[2]).values()) == 0, "materials were written before the title world was left"
assert "OMT004_03S002.mp3" in sounds[0], sounds[0]

# 4. Going to the background writes the materials of the visit: the tree's drops (kind 1: 3-5,
# kind 0: 2, kind 4: 1) and the rock's (kind 6: 3-5, kind 7: 2, kind 12: 1).
got = items(stores[3])
assert 3 <= got[1] <= 5 and got[0] == 2 and got[4] == 1, got
assert 3 <= got[6] <= 5 and got[7] == 2 and got[12] == 1, got
assert sum(got.values()) == got[0] + got[1] + got[4] + got[6] + got[7] + got[12], got
assert mode(stores[3]) == 1
P
python3 -c "import sys; d=open('$out/tutorial_start.png','rb').read(8); sys.exit(d != b'\x89PNG\r\n\x1a\n')" || fail "no screenshot"
echo "tutorial_start: ok"
