#!/usr/bin/env bash
# A mining visit from the title world, the treasure an hour later, then the coin robot's first full pool.
source "$(dirname "$0")/lib/e2e.sh" "$@"

save="$out/save"
t0=1800000000

# 1. A first run makes the save; then the tutorial is marked done so the mining spot and the
#    coin robot button are offered. A fresh site starts ready to dig.
printf 'wait 3\nquit\n' > "$out/first.txt"
(cd "$out" && "$bin" --headless --save-dir "$save" --seed 3 --clock $t0 --script first.txt \
  > "$out/first.json" 2> "$out/first.err") || fail "first run exited $? ($(tail -3 "$out/first.err"))"
python3 - "$save/store.sqlite3" <<'P' || fail "could not prepare the save"
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("INSERT OR REPLACE INTO kv(key, type, value) VALUES (?, 0, 4)",
           ("jp.quorbelstane.app.pindol.Game2.tutorialMode",))
db.commit()
P

# The driver: plays the game through the headless host's interactive script, reading the
# scene to find what to touch, as a player looks at the screen.
cat > "$out/play.py" <<'P'
import os, sys

sys.path.insert(0, os.environ["PINDOL_E2E_LIB"])
import pindolgame
from pindolgame import H, P, W, centre, items, nodes as shown  # the helpers shared by the end-to-end scripts

FIELD_X, FIELD_Y = (W - 800) // 2, 40


class Game(pindolgame.Game):
    """The shared pipe driver on the given save, with the visit's own taps, presses and waits."""

    def __init__(self, binary, save, clock, seed, name, out):
        pindolgame.bin, pindolgame.out = binary, out
        super().__init__(name, clock, seed, save=save)

    def send(self, line):
        self.do(line)

    def wait(self, seconds):
        self.do("wait %g" % seconds)

    def tap(self, x, y):
        self.do("tap %d %d" % (round(x), round(y)))

    def press(self, node):
        # Past the button guard of the previous press, then on the button's centre.
        self.wait(0.35)
        self.tap(*centre(node))

    def expect(self, find, seconds, what):
        """Waits in steps of 0.1 s until find(scene) gives something, and gives it; fails after `seconds`."""
        t = 0.0
        while t <= seconds:
            found = find(self.scene())
            if found:
                return found
            self.wait(0.1)
            t += 0.1
        raise SystemExit("not seen within %g s: %s" % (seconds, what))


def descendants(node):
    for c in node.get("children", []):
        yield c
        yield from descendants(c)


def first(nodes, **want):
    for n in nodes:
        if all(n.get(k) == v for k, v in want.items()):
            return n
    return None


def layer(scene, cls):
    return first(shown(scene), **{"class": cls})


def popup(scene, cls):
    """A popup of that class that is shown and fully grown."""
    for n in shown(scene):
        if n["class"] == cls and any(c["class"] != "eng::LayerColor" and c["w"] >= 500 for c in n.get("children", [])):
            return n
    return None


def button_with(root, frame):
    """The push button carrying a logo or icon of that frame."""
    for n in shown(root):
        if n["class"] == "QSControlButton" and first(descendants(n), frame=frame):
            return n
    return None


def coins(store):
    return store[P + "Game2.Variable.coin.value"]
P

# 2. The visit: the mining spot, the roulette, the digging, the drill; back in the title world.
python3 - "$bin" "$save" $((t0 + 10)) "$out" <<'P' || fail "the mining visit did not go as expected"
import sys
sys.path.insert(0, sys.argv[4])
from play import *

out = sys.argv[4]
g = Game(sys.argv[1], sys.argv[2], int(sys.argv[3]), 11, "visit", out)
before = g.store()
assert before[P + "Mining2.mainState"] == 1, before[P + "Mining2.mainState"]

# The title world shows the mining spot; touching it opens the site.
icon = g.expect(lambda s: first(shown(s), frame="mining_icon"), 8, "the mining icon")
g.tap(W - 60, 170)
ask = g.expect(lambda s: layer(s, "MiningLayer2") and popup(s, "PopupConfirm"), 6, "the roulette question")
g.send("shot %s/roulette.png" % out)
g.press(button_with(ask, "logo_yes"))

# The roulette stops on a pickaxe; its message tells how many digs it gives.
message = g.expect(lambda s: popup(s, "PopupMiniLayer"), 10, "the pickaxe message")
text = [n["text"] for n in descendants(message) if n.get("text")][0]
digs = int([w for w in text.split() if w.isdigit()][0])
assert digs in (300, 240, 200, 160, 120, 100), text
g.tap(W / 2, 20)

# Digging starts once the field is lit and the back button is up.
def ready(s):
    m = layer(s, "MiningLayer2")
    dark = [n for n in descendants(m) if n["class"] == "eng::LayerColor" and n["opacity"] == 50] if m else []
    return dark and button_with(m, "icon_back")
g.expect(ready, 6, "the dig field")
seen = 0
for k in range(digs):
    cell = k % 220
    g.tap(FIELD_X + 20 + 40 * (cell % 20), FIELD_Y + 20 + 40 * (cell // 20))
    if k == digs // 2:
        mid = g.scene()
        counter = [n for n in shown(mid) if n.get("text", "").isdigit()]
        assert counter and int(counter[0]["text"]) == digs - k - 1, counter
        g.send("shot %s/digging.png" % out)
dug = g.store()
gained = {k: v - items(before).get(k, 0) for k, v in items(dug).items() if v != items(before).get(k, 0)}
assert gained and all(v > 0 for v in gained.values()), gained
assert dug[P + "Mining2.mainState"] == 2, dug[P + "Mining2.mainState"]

# The drill drops in and explains itself; it is dragged to the middle of the field.
intro = g.expect(lambda s: popup(s, "PopupOk"), 10, "the drill explanation")
g.press(button_with(intro, "logo_ok"))
def own_ok(s):
    # The screen's own OK button, not the one of the popup shrinking away.
    m = layer(s, "MiningLayer2")
    return m and first((c for c in m["children"] if c["visible"] and first(descendants(c), frame="logo_ok")),
                       **{"class": "QSControlButton"})
ok = g.expect(own_ok, 3, "the OK button")
scene = g.scene()
body = first(shown(scene), frame="drill_body")
drill = [n for n in shown(scene) if first(n.get("children", []), frame="drill_body")][0]
x, y = drill["x"], drill["y"]
tx, ty = FIELD_X + 400, FIELD_Y + 220
g.send("down 1 %d %d" % (x, y))
for i in range(1, 11):
    g.send("move 1 %d %d" % (x + (tx - x) * i / 10, y + (ty - y) * i / 10))
    g.send("frames 2")
g.send("up 1 %d %d" % (tx, ty))
g.wait(0.5)
moved = [n for n in shown(g.scene()) if first(n.get("children", []), frame="drill_body")][0]
assert abs(moved["x"] - tx) < 1 and abs(moved["y"] - ty) < 1, moved
g.send("shot %s/drill.png" % out)

# OK, and yes: the drill is set; the title world counts down to the treasure.
g.press(ok)
decide = g.expect(lambda s: popup(s, "PopupConfirm"), 3, "the drill decision")
g.press(button_with(decide, "logo_yes"))
g.expect(lambda s: layer(s, "TitleLayer2") and not layer(s, "MiningLayer2"), 4, "the title world again")
after = g.store()
assert after[P + "Mining2.mainState"] == 3, after[P + "Mining2.mainState"]
assert 0 <= after[P + "Mining2.tresureRank"] <= 6
timer = g.expect(lambda s: [n["text"] for n in shown(s) if ":" in n.get("text", "")], 6, "the drill timer")
assert timer[0].startswith("59:"), timer
g.quit()
P

# 3. An hour later: the treasure is there; opening it credits its eight items. Then the coin
#    robot, opened for the first time, fills its pool in a minute and GET pays out 1000 coins.
python3 - "$bin" "$save" $((t0 + 10 + 3700)) "$out" <<'P' || fail "the treasure or the coin robot did not go as expected"
import sys
sys.path.insert(0, sys.argv[4])
from play import *

TRESURE = {0: [6, 7, 8, 9, 10, 12, 13, 14], 1: [7, 8, 9, 11, 12, 13, 14, 16], 2: [8, 9, 10, 11, 13, 15, 16, 18],
           3: [6, 8, 10, 11, 12, 15, 17, 19], 4: [8, 9, 11, 12, 14, 16, 18, 20], 5: [7, 9, 10, 12, 14, 16, 19, 22],
           6: [9, 11, 14, 15, 17, 20, 22, 23]}

out = sys.argv[4]
g = Game(sys.argv[1], sys.argv[2], int(sys.argv[3]), 12, "later", out)
before = g.store()
rank = before[P + "Mining2.tresureRank"]
g.expect(lambda s: first(shown(s), frame="tw_balloon"), 8, "the treasure mark")
g.wait(0.5)
g.tap(W - 60, 170)
g.wait(2)
# The first treasure ever opened asks for a review; answer it.
review = popup(g.scene(), "PopupReview2")
if review:
    g.press(button_with(review, "logo_ok"))
    g.wait(0.5)
# Leaving the title world writes what it credited.
robot_icon = first(shown(g.scene()), frame="coin_robot_icon")
assert robot_icon, "no coin robot button"
g.press(robot_icon)
g.expect(lambda s: layer(s, "CoinRobotLayer2"), 4, "the coin robot")
opened = g.store()
assert opened[P + "Mining2.mainState"] == 0 and opened[P + "Mining2.openCount"] == 1
diff = {k: v - items(before).get(k, 0) for k, v in items(opened).items() if v != items(before).get(k, 0)}
assert sum(diff.values()) == 8, diff
base = TRESURE[rank]
for kind, n in diff.items():
    near = sum(1 for b in base if abs(b - kind) <= 1)
    assert 0 < n <= near, (kind, n, base)

# The robot starts now; after a minute its pool is full and the cart is parked in the middle.
g.wait(2)
g.send("shot %s/coinrobot.png" % out)
start = coins(g.store())
g.wait(60)
scene = g.scene()
get = button_with(layer(scene, "CoinRobotLayer2"), "coin_robot_logo_get")
pool = [n["text"] for n in descendants(get) if n["class"] == "eng::LabelAtlas"]
assert pool == ["1000"], pool
cart_tire = [n for n in shown(scene) if n.get("frame") == "coin_robot_tire"]
mid = (cart_tire[0]["x"] + cart_tire[1]["x"] + cart_tire[1]["w"]) / 2
assert abs(mid - W / 2) < 2, mid
g.send("shot %s/coinrobot_full.png" % out)
g.press(get)
g.wait(2)
assert coins(g.store()) == start + 1000, (start, coins(g.store()))
label = [n["text"] for n in shown(g.scene()) if n["class"] == "eng::LabelAtlas" and n["y"] > H - 60]
assert label == [str(start + 1000)], label
g.quit()
P

for f in roulette digging drill coinrobot coinrobot_full; do
  python3 -c "import sys; sys.exit(open('$out/$f.png','rb').read(8) != b'\x89PNG\r\n\x1a\n')" || fail "no $f.png"
done
echo "mining: ok"
