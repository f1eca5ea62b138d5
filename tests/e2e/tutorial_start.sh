#!/usr/bin/env bash
# The tutorial from a fresh save: break the tree and the rock, build the first fighter, fight the guided fight, finish in the workshop.
set -euo pipefail
bin="$1"; out="$2"
rm -rf "$out"; mkdir -p "$out"
fail() { echo "FAIL: $*" >&2; exit 1; }

# On the default 1136 x 640 canvas the field starts at (293, 5): the tutorial tree stands on
# (513, 145), the rock on (788, 75) and the first rival on (623, 145), each by its bottom
# centre. The workshop button is at the bottom right, its make and build buttons at (728, 140)
# and (598, 180); the reveal's OK button at (568, 60); the back button at the top left.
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
# the workshop: build the first fighter, see it revealed, come back
tap 1076 60
wait 2
tap 728 140
wait 1
tap 598 180
wait 3
store
tap 568 60
wait 2
tap 50 590
wait 2
scene
# the guided fight, through the how-to, and back from the result
tap 623 200
wait 12
tap 568 320
wait 3
scene
wait 90
scene
store
tap 793 60
wait 2
scene
# the workshop once more ends the tutorial; the field fills up again
tap 1076 60
wait 2
store
tap 50 590
wait 4
scene
shot tutorial_done.png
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
assert len(scenes) == 8 and len(stores) == 7 and len(sounds) == 1, (len(scenes), len(stores))
P = "jp.quorbelstane.app.pindol."

def nodes(n):
    yield n
    for c in n.get("children", []):
        yield from nodes(c)

def screen(scene):
    return [c["class"] for c in scene["children"]]

def objects(scene):
    return [n for n in nodes(scene) if n["class"] == "ObjectSprite"]

def arrows(scene):
    return [n for n in nodes(scene) if n.get("frame") == "tutorial_arrow" and n["visible"]]

def items(store):
    return {int(k.rsplit(".", 1)[1]): v for k, v in store.items() if k.startswith(P + "Collection.Item.num.")}

def mode(store):
    return store[P + "Game2.tutorialMode"]

# 1. The tree alone on the field, the arrow over it; nothing collected yet.
assert screen(scenes[0]) == ["TitleLayer2"], screen(scenes[0])
objs = objects(scenes[0])
assert [o["frame"] for o in objs] == ["object_tree0"], objs
tree = objs[0]
assert abs(tree["x"] + tree["w"] / 2 - 513) < 1 and abs(tree["y"] - 145) < 1, tree
assert len(arrows(scenes[0])) == 1 and 315 <= arrows(scenes[0])[0]["y"] <= 345, arrows(scenes[0])
assert mode(stores[0]) == 0 and sum(items(stores[0]).values()) == 0

# 2. The tree broke: the rock stands in its place in the tutorial, the arrow above it. The
# materials are counted at once and written within a few seconds (checked against step 4).
assert [o["frame"] for o in objects(scenes[1])] == ["object_rock0"], objects(scenes[1])
rock = objects(scenes[1])[0]
assert abs(rock["x"] + rock["w"] / 2 - 788) < 1 and abs(rock["y"] - 75) < 1, rock
assert 155 <= arrows(scenes[1])[0]["y"] <= 185, arrows(scenes[1])
assert mode(stores[1]) == 0

# 3. The rock broke: the break step is done and the arrow points at the workshop button.
assert objects(scenes[2]) == [], objects(scenes[2])
arrow = arrows(scenes[2])[0]
assert abs(arrow["x"] + arrow["w"] / 2 - (1136 - 60)) < 1 and 70 <= arrow["y"] <= 100, arrow
assert mode(stores[2]) == 1
assert "OMT004_03S002.mp3" in sounds[0], sounds[0]

# 4. Going to the background writes the materials of the visit: the tree's drops (kind 1: 3-5,
# kind 0: 2, kind 4: 1) and the rock's (kind 6: 3-5, kind 7: 2, kind 12: 1).
got = items(stores[3])
assert 3 <= got[1] <= 5 and got[0] == 2 and got[4] == 1, got
assert 3 <= got[6] <= 5 and got[7] == 2 and got[12] == 1, got
assert sum(got.values()) == got[0] + got[1] + got[4] + got[6] + got[7] + got[12], got
assert mode(stores[3]) == 1
# Written while the title world was shown: never more than the visit credited.
for early in stores[1:3]:
    assert all(n <= got.get(k, 0) for k, n in items(early).items()), (items(early), got)

# 5. The workshop built fighter 0 from 3 of kind 1 and 3 of kind 6; the next step is the fight.
built = stores[4]
assert built[P + "FighterModel.fighter00.flagBuild"] is True, "the first fighter was not built"
assert mode(built) == 2
left = items(built)
assert left[1] == got[1] - 3 and left[6] == got[6] - 3 and left[7] == got[7], (got, left)

# 6. Back on the title world: the first rival stands alone, the arrow above it.
assert screen(scenes[3]) == ["TitleLayer2"], screen(scenes[3])
rival = objects(scenes[3])
assert [o["frame"] for o in rival] == ["object_fighter0"], rival
assert abs(rival[0]["x"] + rival[0]["w"] / 2 - 623) < 1 and abs(rival[0]["y"] - 145) < 1, rival
assert 245 <= arrows(scenes[3])[0]["y"] <= 275, arrows(scenes[3])

# 7. Tapping it showed the how-to first, then the fight, then the result, which moved the
# tutorial on; the title world points at the workshop again.
assert screen(scenes[4]) == ["PlayLayer2"], screen(scenes[4])
assert screen(scenes[5]) == ["ResultLayer2"], screen(scenes[5])
assert mode(stores[5]) == 3
assert screen(scenes[6]) == ["TitleLayer2"] and objects(scenes[6]) == [], scenes[6]
assert 70 <= arrows(scenes[6])[0]["y"] <= 100, arrows(scenes[6])

# 8. The workshop finished the tutorial, and the title world is full again.
assert mode(stores[6]) == 4
assert screen(scenes[7]) == ["TitleLayer2"] and len(objects(scenes[7])) == 11, len(objects(scenes[7]))
assert arrows(scenes[7]) == [], arrows(scenes[7])
P
for f in tutorial_start tutorial_done; do
  python3 -c "import sys; d=open('$out/$f.png','rb').read(8); sys.exit(d != b'\x89PNG\r\n\x1a\n')" || fail "no $f screenshot"
done
echo "tutorial_start: ok"
