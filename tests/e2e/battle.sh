#!/usr/bin/env bash
# The physics battle by touches: from the title world to the battle title, a computer match to its end, rematch, give up, a two-player match, a new name.
set -euo pipefail
bin="$(realpath "$1")"; out="$(realpath -m "$2")"
rm -rf "$out"; mkdir -p "$out"
fail() { echo "FAIL: $*" >&2; exit 1; }

# One run: the player reads the screen (where the buttons are, what the logos say) and plays
# by touches alone, and by the second player's keys. Everything it sends is logged, so two
# runs with the same seed can be compared move by move.
play() {
    PINDOL_E2E_LIB="$(cd "$(dirname "$0")" && pwd)/lib" python3 - "$bin" "$out" "$1" <<'PY'
import json, os, sqlite3, sys
bin, out, tag = sys.argv[1:4]
sys.path.insert(0, os.environ["PINDOL_E2E_LIB"])
import pindolgame
from pindolgame import Game, nodes, centre, button, screen, W, H

P = "jp.quorbelstane.app.pindol."
shots = tag == "a"

# A first start makes the save; the tutorial is then marked done so the title world is the plain one.
first = Game("first-" + tag, 1800000000, 5, save="save-" + tag)
first.do("wait 3")
first.quit()
db = sqlite3.connect(os.path.join(out, "save-" + tag, "store.sqlite3"))
db.execute("INSERT OR REPLACE INTO kv(key, type, value) VALUES (?, 0, 4)", (P + "Game2.tutorialMode",))
db.commit()
db.close()

g = Game("game-" + tag, 1800000000, 5, save="save-" + tag)
moves = open(os.path.join(out, "moves-%s.txt" % tag), "w")
sent = g.do
def do(*lines):
    for l in lines:
        if not l.startswith("shot "):  # only run a takes pictures
            moves.write(l + "\n")
    sent(*lines)
g.do = do

def shot(name):
    if shots:
        g.do("shot %s" % name)

def texts(scene):
    return [n.get("text", "") for n in nodes(scene) if "text" in n]

def logo(scene):
    found = [n["frame"] for n in nodes(scene) if n.get("frame", "").startswith("battle_logo_") and
             n["frame"] not in ("battle_logo", "battle_logo_sub")]
    results = [f for f in found if f.split("battle_logo_")[1] in ("win", "lose", "draw", "1p_win", "2p_win")]
    return results[0] if results else None

def attack_buttons(scene):
    """Centres of the punch and kick buttons by side: {(side, 'punch'|'kick'): point}."""
    out = {}
    for n in nodes(scene):
        if n["class"] != "eng::MenuItemSprite":
            continue
        kind = "punch" if n["tag"] in (1, 3) else "kick"
        out[(0 if n["tag"] in (0, 1) else 1, kind)] = centre(n)
    return out

def until_screen(name, seconds=4):
    s = g.until(lambda s: screen(s) == name, seconds)
    assert s, "no %s; on %s" % (name, screen(g.scene()))
    return s

def fight(sides, limit=200):
    """Plays until the match is over: each side taps punch, and kick every third time."""
    scene = g.until(lambda s: attack_buttons(s), 5)
    buttons = attack_buttons(scene)
    assert (0, "punch") in buttons, buttons
    frames, step, rounds_seen, motion_shot = 0, 0, 0, False
    while frames < limit * 60:
        scene = g.scene()
        if logo(scene):
            return scene, frames
        for side in sides:
            kind = "kick" if step % 3 == 2 else "punch"
            if side == 1 and step % 2:
                g.do("key p2%s down" % ("a" if kind == "punch" else "b"), "frames 1",
                     "key p2%s up" % ("a" if kind == "punch" else "b"))
            else:
                g.do("tap %d %d" % buttons[(side, kind)])
        step += 1
        g.do("frames 8")
        frames += 12
        if not motion_shot and frames > 60 * 6:
            shot("%s_round.png" % ("multi" if len(sides) == 2 else "single"))
            motion_shot = True
    raise AssertionError("the match did not end in %d s" % limit)

report = {}

# The title world's battle button opens the battle title, with the default name.
title = until_screen("TitleLayer2", 8)
g.do("wait 1")
g.tap(button(g.scene(), "battle_bt_battle"), "wait 1.5")
bt = until_screen("BattleTitleLayer")
assert "Name: Player" in texts(bt), texts(bt)
shot("battle_title.png")

# A computer match, played on fighter 1's buttons, to its end.
g.tap(button(bt, "battle_bt_single"), "wait 1.5")
until_screen("BattleModeSingle")
scene = g.scene()
assert not [k for k in attack_buttons(scene) if k[0] == 1], "the computer's buttons are shown"
end, frames = fight([0])
report["single"] = logo(end)
report["single_frames"] = frames
g.do("wait 4")
shot("single_result.png")
end = g.scene()
assert logo(end) in ("battle_logo_win", "battle_logo_lose", "battle_logo_draw"), logo(end)

# Rematch: a fresh computer match; then give up in the middle of its first round.
g.tap(button(end, "battle_bt_rematch"), "wait 2")
again = until_screen("BattleModeSingle")
g.do("wait 3")
assert logo(g.scene()) is None
g.tap(button(g.scene(), "battle_bt_giveup"), "wait 1.5")
bt = until_screen("BattleTitleLayer")

# Two players: fighter 1 by touches, fighter 2 by touches and by the second player's keys.
g.tap(button(bt, "battle_bt_multi"), "wait 1.5")
until_screen("BattleModeMulti")
end, frames = fight([0, 1])
report["multi"] = logo(end)
report["multi_frames"] = frames
assert report["multi"] in ("battle_logo_1p_win", "battle_logo_2p_win", "battle_logo_draw"), report["multi"]
g.do("wait 4")
shot("multi_result.png")
# On the result the battle keys press nothing: no share, no rematch.
g.ask("host")
for key in ("a", "b", "p2a", "p2b", "p2a"):
    g.do("key %s down" % key, "frames 2", "key %s up" % key, "frames 10")
calls = [c["op"] for c in g.ask("host")]
assert not [c for c in calls if c.startswith("Share")], calls
assert screen(g.scene()) == "BattleModeMulti" and logo(g.scene()), "the result did not stay"
g.tap(button(g.scene(), "battle_bt_giveup"), "wait 1.5")
bt = until_screen("BattleTitleLayer")

# A new name through the text input, shown on the title and kept in the save.
name_button = next(n for n in nodes(bt) if n["class"] == "QSControlButton" and
                   any(m.get("text", "").startswith("Name:") for m in nodes(n)))
g.tap(centre(name_button), "wait 1.5")
inp = until_screen("InputLayer")
box = next(n for n in nodes(inp) if n["class"] == "eng::EditBox")
g.tap(centre(box), "wait 0.2")
g.do("text Kenta", "enter", "wait 0.2")
g.tap(button(g.scene(), "logo_ok"), "wait 2")
bt = until_screen("BattleTitleLayer")
assert "Name: Kenta" in texts(bt), texts(bt)
report["name"] = g.store()[P + "GameBaseModel.firstName"]
g.quit()
print(json.dumps(report, sort_keys=True))
PY
}

play a > "$out/a.json" || fail "run a: $(cat "$out/a.json")"
play b > "$out/b.json" || fail "run b: $(cat "$out/b.json")"
cmp -s "$out/moves-a.txt" "$out/moves-b.txt" || fail "two runs played differently"
cmp -s "$out/a.json" "$out/b.json" || fail "two runs with the same seed ended differently: $(cat "$out/a.json") / $(cat "$out/b.json")"
python3 - "$out/a.json" <<'P' || fail "unexpected outcome: $(cat "$out/a.json")"
import json, sys
r = json.load(open(sys.argv[1]))
assert r["name"] == "Kenta", r
assert r["single"] in ("battle_logo_win", "battle_logo_lose", "battle_logo_draw"), r
P
for f in battle_title.png single_round.png single_result.png multi_round.png multi_result.png; do
  [ -s "$out/$f" ] || fail "no screenshot $f"
done
echo "battle: $(cat "$out/a.json")"
