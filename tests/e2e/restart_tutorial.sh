#!/usr/bin/env bash
# The tutorial interrupted at every step: the game quits and starts again on the same save, and goes on from that step.
set -euo pipefail
bin="$1"; out="$2"
rm -rf "$out"; mkdir -p "$out"
fail() { echo "FAIL: $*" >&2; exit 1; }

python3 - "$bin" "$out" <<'PY' || fail "the tutorial did not resume as expected"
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

clock = [1800000000]

def launch(name):
    """Starts the game on the same save a minute after the last run ended, past the intro."""
    clock[0] += 60
    g = Game(name, clock[0], 7)
    g.do("wait 4")
    return g

def leave(g):
    # a phone ends an app from the background
    g.do("background")
    g.quit()
    clock[0] += 600

def tutorial_field(g, frame, offset):
    """The title world once its tutorial object has grown in: that object alone, the arrow above it."""
    title = g.until(lambda s: objects(s), 5)
    assert title and screen(title) == "TitleLayer2", "no tutorial object"
    g.do("wait 1")
    title = g.scene()
    obj, = objects(title)
    assert obj["frame"] == frame and stands_at(obj, offset), obj
    return title, obj

def title_points_at_workshop(g):
    g.do("wait 3")
    title = g.scene()
    assert screen(title) == "TitleLayer2" and objects(title) == [], (screen(title), objects(title))
    assert points_at(title, W - 60, 100), arrow(title)
    return title

# 1. The tree broken, then the game ends: the break step starts over with a new tree, and the
# first tree's materials were kept.
g = launch("tree")
title, tree = tutorial_field(g, "object_tree0", (220, 140))
hold_until_broken(g, tree, 27)
leave(g)
g = launch("after-tree")
kept = items(g.store())
assert mode(g.store()) == 0 and 3 <= kept[1] <= 5 and kept[0] == 2 and kept[4] == 1, kept
title, tree = tutorial_field(g, "object_tree0", (220, 140))
assert points_at(title, ORIGIN[0] + 220, ORIGIN[1] + 340), arrow(title)

# 2. Tree and rock broken: the next start points at the workshop and the field stays empty.
hold_until_broken(g, tree, 27)
g.do("wait 1")
rock, = objects(g.scene())
hold_until_broken(g, rock, 24)
leave(g)
g = launch("after-rock")
store = g.store()
assert mode(store) == 1 and items(store)[6] >= 3 and items(store)[1] >= 6, items(store)
title = title_points_at_workshop(g)

# 3. The first fighter built, the game ended on its reveal: the next start offers the fight.
g.tap(button(title, "icon_hp"), "wait 2")
g.tap(button(g.scene(), "bt_make"))
popup = g.scene()
g.tap(next(centre(n) for n in nodes(popup) if n["class"] == "QSControlButton" and
           any(m["class"] == "LabelCoin" for m in nodes(n)) and n["y"] < 320), "wait 3")
assert screen(g.scene()) == "FighterGetLayer"
leave(g)
g = launch("after-build")
store = g.store()
assert mode(store) == 2 and store[P + "FighterModel.fighter00.flagBuild"], mode(store)
title, fighter = tutorial_field(g, "object_fighter0", (330, 140))
assert points_at(title, ORIGIN[0] + 330, ORIGIN[1] + 270), arrow(title)

# 4. Ended in the how-to: the how-to was seen only in that run, so the fighter opens it again.
g.tap(centre(fighter), "wait 2")
assert screen(g.scene()) == "HowToLayer2"
leave(g)
g = launch("after-howto")
assert mode(g.store()) == 2
title, fighter = tutorial_field(g, "object_fighter0", (330, 140))
g.tap(centre(fighter), "wait 2")
assert screen(g.scene()) == "HowToLayer2", "the how-to was not shown again"

# 5. Ended in the middle of the guided fight: the fight is offered again, and nothing was paid.
shown = g.until(lambda s: arrow(s) is not None, 30)
assert shown and screen(shown) == "HowToLayer2"
g.tap((W // 2, H // 2), "wait 5")
assert screen(g.scene()) == "PlayLayer2"
leave(g)
g = launch("in-fight")
store = g.store()
assert mode(store) == 2 and store[P + "Game2.playCount"] == 0, (mode(store), store[P + "Game2.playCount"])
title, fighter = tutorial_field(g, "object_fighter0", (330, 140))

# 6. The fight lost and the game ended on the result: the next start points at the workshop,
# and the workshop ends the tutorial with every object back.
g.tap(centre(fighter), "wait 2")
shown = g.until(lambda s: arrow(s) is not None, 30)
g.tap((W // 2, H // 2), "wait 2")
assert g.until(lambda s: screen(s) == "ResultLayer2", 180, 1), "the fight did not end"
g.do("wait 8")
assert mode(g.store()) == 3
leave(g)
g = launch("after-fight")
store = g.store()
assert mode(store) == 3 and store[P + "Game2.playCount"] == 1
title = title_points_at_workshop(g)
g.tap(button(title, "icon_hp"), "wait 2")
assert mode(g.store()) == 4
leave(g)
g = launch("done")
assert mode(g.store()) == 4
g.do("wait 3")
title = g.scene()
assert screen(title) == "TitleLayer2" and arrow(title) is None and len(objects(title)) == 11, len(objects(title))
g.quit()
PY
echo "restart_tutorial: ok"
