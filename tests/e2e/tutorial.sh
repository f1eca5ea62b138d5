#!/usr/bin/env bash
# The whole tutorial from a fresh install, each step checked on the screen and in the store.
set -euo pipefail
bin="$1"; out="$2"
rm -rf "$out"; mkdir -p "$out"
fail() { echo "FAIL: $*" >&2; exit 1; }

python3 - "$bin" "$out" <<'PY' || fail "the tutorial did not go as expected"
import json, os, subprocess, sys
bin, out = sys.argv[1:3]
P = "jp.quorbelstane.app.pindol."
W, H = 1136, 640
ORIGIN = ((W - 550) // 2, 5)

class Game:
    """The game on a pipe: commands go in, one JSON line comes back per printing command."""
    def __init__(self, name, clock, seed):
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", TZ="UTC")
        self.p = subprocess.Popen([bin, "--headless", "--save-dir", os.path.join(out, "save"), "--clock", str(clock),
                                   "--seed", str(seed), "--script", "-"], cwd=out, env=env, text=True,
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=open(os.path.join(out, name + ".err"), "w"))

    def do(self, *lines):
        for line in lines:
            self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def ask(self, what):
        self.do(what)
        line = self.p.stdout.readline()
        assert line, "the game stopped answering at '%s'" % what
        return json.loads(line)[what]

    def scene(self):
        return self.ask("scene")

    def store(self):
        return self.ask("store")

    def tap(self, point, then="wait 1"):
        self.do("tap %d %d" % point, then)

    def until(self, check, seconds, step=0.25):
        """Waits in small steps until check(scene) holds; the scene, or None after `seconds`."""
        for _ in range(int(seconds / step)):
            scene = self.scene()
            if check(scene):
                return scene
            self.do("wait %g" % step)
        return None

    def quit(self):
        self.do("quit")
        self.p.stdin.close()
        assert self.p.wait(timeout=60) == 0, "the game exited %d" % self.p.returncode

def nodes(n):
    yield n
    for c in n.get("children", []):
        if c["visible"]:
            yield from nodes(c)

def screen(scene):
    return scene["children"][0]["class"] if scene["children"] else None

def objects(scene):
    return [n for n in nodes(scene) if n["class"] == "ObjectSprite"]

def arrow(scene):
    a = [n for n in nodes(scene) if n.get("frame") == "tutorial_arrow"]
    assert len(a) <= 1, a
    return a[0] if a else None

def points_at(scene, x, y, flipped=False):
    # the arrow stands on its tip (hangs from it when flipped) and bobs down by up to 30 points
    a = arrow(scene)
    tip = a["y"] + a["h"] if flipped and a else a and a["y"]
    return a is not None and abs(a["x"] + a["w"] / 2 - x) < 1 and y - 31 <= tip <= y + 1

def centre(n):
    return round(n["x"] + n["w"] / 2), round(n["y"] + n["h"] / 2)

def button(scene, frame, within=None):
    """The centre of the touchable control that shows the frame."""
    root = scene if within is None else next(n for n in nodes(scene) if n["class"] == within)
    for n in nodes(root):
        if n["class"] in ("QSControlButton", "TapSprite") and any(m.get("frame") == frame for m in nodes(n)):
            return centre(n)
    raise AssertionError("no button with %s on %s" % (frame, screen(scene)))

def items(store):
    return {int(k.rsplit(".", 1)[1]): v for k, v in store.items() if k.startswith(P + "Collection.Item.num.")}

def mode(store):
    return store[P + "Game2.tutorialMode"]

def hold_until_broken(g, obj, frames):
    """Holds on the object; it must stand one frame short of `frames` and be gone on that frame."""
    x, y = centre(obj)
    g.do("down 0 %d %d" % (x, y), "frames %d" % (frames - 1))
    assert [o for o in objects(g.scene()) if o["frame"] == obj["frame"]], "%s broke too early" % obj["frame"]
    g.do("frames 1")
    gone = g.scene()
    g.do("up 0 %d %d" % (x, y), "frames 1")
    assert not [o for o in objects(gone) if o["frame"] == obj["frame"]], "%s did not break" % obj["frame"]

def stands_at(o, offset):
    return abs(o["x"] + o["w"] / 2 - (ORIGIN[0] + offset[0])) < 1 and abs(o["y"] - (ORIGIN[1] + offset[1])) < 1

g = Game("run", 1800000000, 7)

# 1. A fresh install: the title world shows the tutorial tree alone, the arrow 200 above it.
g.do("wait 4")
first = g.store()
assert mode(first) == 0 and sum(items(first).values()) == 0
assert first[P + "FighterModel.fighter00.flagUnlock"] and not first[P + "FighterModel.fighter00.flagBuild"]
title = g.until(lambda s: objects(s), 5)
assert title and screen(title) == "TitleLayer2", "no tutorial tree"
g.do("wait 1")  # it grows in for half a second
title = g.scene()
tree, = objects(title)
assert tree["frame"] == "object_tree0" and stands_at(tree, (220, 140)), tree
assert points_at(title, ORIGIN[0] + 220, ORIGIN[1] + 340), arrow(title)

# 2. Held until it breaks (1.8 s of stamina, worn four times as fast: 27 frames); the rock follows.
hold_until_broken(g, tree, 27)
g.do("wait 1")
field = g.scene()
rock, = objects(field)
assert rock["frame"] == "object_rock0" and stands_at(rock, (495, 70)), rock
assert points_at(field, ORIGIN[0] + 495, ORIGIN[1] + 180), arrow(field)
assert mode(g.store()) == 0

# 3. The rock (1.6 s: 24 frames) ends the break step: mode 1, the arrow on the workshop button.
hold_until_broken(g, rock, 24)
g.do("wait 1")
field = g.scene()
assert objects(field) == [] and points_at(field, W - 60, 100), arrow(field)
broke = g.store()
assert mode(broke) == 1
assert sum(items(broke).values()) == 0, "materials were written while the title world was shown"

# 4. The workshop: leaving the title world wrote the materials; the arrow is on the make button.
g.tap(button(field, "icon_hp"), "wait 2")
shop = g.scene()
assert screen(shop) == "PowerupLayer2", screen(shop)
got = items(g.store())
assert 3 <= got[1] <= 5 and got[0] == 2 and got[4] == 1 and 3 <= got[6] <= 5 and got[7] == 2 and got[12] == 1, got
make = button(shop, "bt_make")
assert points_at(shop, W // 2 + 160, 140), arrow(shop)

# 5. Make opens the build popup; its build button builds fighter 0 from 3 of kind 1 and 3 of kind 6.
g.tap(make)
popup = g.scene()
build = next(centre(n) for n in nodes(popup) if n["class"] == "QSControlButton" and
             any(m["class"] == "LabelCoin" for m in nodes(n)) and n["y"] < 320)
assert points_at(popup, W // 2 + 30, H // 2 - 140), arrow(popup)
g.tap(build, "wait 3")
reveal = g.scene()
assert screen(reveal) == "FighterGetLayer", screen(reveal)
built = g.store()
assert built[P + "FighterModel.fighter00.flagBuild"] and built[P + "FighterModel.fighter01.flagUnlock"]
assert mode(built) == 2
left = items(built)
assert left[1] == got[1] - 3 and left[6] == got[6] - 3 and sum(left.values()) == sum(got.values()) - 6, (got, left)
assert any(n["class"] == "Fighter00" for n in nodes(reveal)), "the reveal does not show fighter 0"
assert points_at(reveal, W // 2 + 100, 80), arrow(reveal)

# 6. OK, then back: the idle fighter stands alone on the title world, the arrow 130 above it.
g.tap(button(reveal, "logo_ok"), "wait 2")
shop = g.scene()
assert screen(shop) == "PowerupLayer2", screen(shop)
assert points_at(shop, 50, H - 70, flipped=True), arrow(shop)
g.tap(button(shop, "icon_back"), "wait 3")
title = g.scene()
assert screen(title) == "TitleLayer2", screen(title)
fighter, = objects(title)
assert fighter["frame"] == "object_fighter0" and stands_at(fighter, (330, 140)), fighter
assert points_at(title, ORIGIN[0] + 330, ORIGIN[1] + 270), arrow(title)

# 7. Tapping it opens the how-to (seen for the first time). A tap before the head-butt has been
# shown is ignored; once it has, the arrow points at the keys and a tap leads to the fight.
g.tap(centre(fighter), "wait 2")
howto = g.scene()
assert screen(howto) == "HowToLayer2", screen(howto)
g.tap((W // 2, H // 2), "wait 1.5")
assert screen(g.scene()) == "HowToLayer2", "the how-to was left before its demonstrations"
shown = g.until(lambda s: arrow(s) is not None, 30)
assert shown and screen(shown) == "HowToLayer2" and points_at(shown, W - 60, 20), shown and arrow(shown)
assert mode(g.store()) == 2
g.tap((W // 2, H // 2), "wait 2")
fight = g.scene()
assert screen(fight) == "PlayLayer2", screen(fight)

# 8. Left alone the fighter loses; the result pays out and moves the tutorial to mode 3.
result = g.until(lambda s: screen(s) == "ResultLayer2", 180, 1)
assert result, "the fight did not end"
g.do("wait 8")
paid = g.store()
assert mode(paid) == 3 and paid[P + "Game2.playCount"] == 1, (mode(paid), paid[P + "Game2.playCount"])

# 9. Back on the title world the arrow points at the workshop again, and the field is empty.
g.tap(button(g.scene(), "icon_back", "ResultLayer2"), "wait 3")
title = g.scene()
assert screen(title) == "TitleLayer2" and objects(title) == [], (screen(title), objects(title))
assert points_at(title, W - 60, 100), arrow(title)

# 10. Opening the workshop ends the tutorial; back on the title world every object comes back.
g.tap(button(title, "icon_hp"), "wait 2")
assert screen(g.scene()) == "PowerupLayer2"
done = g.store()
assert mode(done) == 4
g.tap(button(g.scene(), "icon_back"), "wait 5")
title = g.scene()
assert screen(title) == "TitleLayer2" and arrow(title) is None, arrow(title)
slots = [(done[P + "ObjectStamina.stamina%d.objectID" % i], done[P + "ObjectStamina.stamina%d.putX" % i],
          done[P + "ObjectStamina.stamina%d.putY" % i]) for i in range(11)]
FRAME = ["object_fighter0"] + ["object_rock%d" % i for i in range(7)] + ["object_tree%d" % i for i in range(6)]
field = objects(title)
assert len(field) == 11, [o["frame"] for o in field]
for oid, x, y in slots:
    assert [o for o in field if o["frame"] == FRAME[oid] and stands_at(o, (110 * x + 55 * (y % 2), 70 * y))], (oid, x, y)
g.quit()
PY
echo "tutorial: ok"
