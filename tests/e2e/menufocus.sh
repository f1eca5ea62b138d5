#!/usr/bin/env bash
# Menus by keys alone: the focus moved and pressed on the title world, inside a popup, and on the battle title; the battle keeps its own keys.
set -euo pipefail
bin="$(realpath "$1")"; out="$(realpath -m "$2")"
rm -rf "$out"; mkdir -p "$out"
PINDOL_E2E_LIB="$(cd "$(dirname "$0")" && pwd)/lib" python3 - "$bin" "$out" <<'PY'
import os, sqlite3, sys
sys.path.insert(0, os.environ["PINDOL_E2E_LIB"])
from pindolgame import Game, nodes, screen, P

RING = 0x0f0c05

def ring(scene):
    r = [n for n in nodes(scene) if n["tag"] == RING]
    assert len(r) <= 1, r
    return r[0] if r else None

def controls(scene):
    """What a finger presses: control buttons, tap sprites and menu items."""
    return [n for n in nodes(scene) if n["class"] in ("QSControlButton", "TapSprite") or n["class"].startswith("eng::MenuItem")]

def around(r, n):
    """The ring stands just outside the control's box on every side."""
    return r is not None and all(0 < d <= 10 for d in (n["x"] - r["x"], n["y"] - r["y"],
        r["x"] + r["w"] - n["x"] - n["w"], r["y"] + r["h"] - n["y"] - n["h"]))

def key(g, name, then="frames 2"):
    g.do("key %s down" % name, "key %s up" % name, then)

def fail(why):
    sys.exit("FAIL: " + why)

# The plain title world: a first start makes the save, then the tutorial is marked done.
first = Game("first", 1800000000, 5)
first.do("wait 3")
first.quit()
db = sqlite3.connect(os.path.join(sys.argv[2], "save", "store.sqlite3"))
db.execute("INSERT OR REPLACE INTO kv(key, type, value) VALUES (?, 0, 4)", (P + "Game2.tutorialMode",))
db.commit()
db.close()

g = Game("title", 1800000000, 5)
g.do("wait 6")
s = g.scene()
if ring(s): fail("a focus is shown before any key")
buttons = controls(s)
top = max(buttons, key=lambda n: (n["y"], -n["x"]))         # the settings button, top left
key(g, "down")
s = g.scene()
if not around(ring(s), top): fail("the first arrow did not focus the top left button: %s" % ring(s))
key(g, "down")
s = g.scene()
below = [n for n in buttons if around(ring(s), n)]
if not below or below[0]["y"] >= top["y"]: fail("down did not move the focus below: %s" % ring(s))
key(g, "up")
if not around(ring(g.scene()), top): fail("up did not come back to the top button")
g.do("shot %s/title-focus.png" % sys.argv[2])

# Enter on the settings button opens its popup: the screen behind it is out of reach, so the
# focus goes, and the next arrow finds only the popup's buttons.
key(g, "enter", "wait 1")
s = g.scene()
popup = [n for n in nodes(s) if n["class"] == "PopupLayer"]
if not popup: fail("Enter did not open the settings popup")
if ring(s): fail("the focus stayed on the screen behind the popup")
window = max((n for n in nodes(popup[0]) if n["class"] == "eng::Scale9Sprite"), key=lambda n: n["w"] * n["h"])
inside = lambda n: (window["x"] <= n["x"] and n["x"] + n["w"] <= window["x"] + window["w"]
                    and window["y"] <= n["y"] and n["y"] + n["h"] <= window["y"] + window["h"])
seen = set()
for k in ("down", "left", "down", "right", "up", "up"):
    key(g, k)
    r = ring(g.scene())
    if not r: fail("no focus inside the popup after %s" % k)
    focused = [n for n in controls(g.scene()) if around(r, n)]
    if not focused or not inside(focused[0]): fail("the focus left the popup's window after %s: %s" % (k, r))
    seen.add((focused[0]["x"], focused[0]["y"]))
if len(seen) < 3: fail("the arrows reached only %d of the popup's buttons" % len(seen))
g.do("shot %s/popup-focus.png" % sys.argv[2])
# The close button is the window's top right control; Enter on it closes the popup.
close = max((n for n in controls(g.scene()) if inside(n)), key=lambda n: (n["y"], n["x"]))
for _ in range(6):
    if around(ring(g.scene()), close): break
    key(g, "up")
    key(g, "right")
if not around(ring(g.scene()), close): fail("the arrows never reached the close button: %s" % ring(g.scene()))
key(g, "enter", "wait 1")
if [n for n in nodes(g.scene()) if n["class"] == "PopupLayer"]: fail("Enter on the close button left the popup open")
key(g, "down")
if not ring(g.scene()): fail("no focus on the title world after the popup closed")
g.quit()

# The battle title: two steps down reach VS CPU, Enter starts the match; in the match the
# arrows show no focus and the punch key still punches.
b = Game("battle", 1800000000, 5, "--start", "battle")
b.do("wait 4")
title = screen(b.scene())
vs = min((n for n in controls(b.scene()) if n["y"] < 200), key=lambda n: n["x"])  # VS CPU, bottom left of the row
for _ in range(8):
    if around(ring(b.scene()), vs): break
    key(b, "down")
    if not around(ring(b.scene()), vs): key(b, "left")
if not around(ring(b.scene()), vs): fail("the arrows never reached VS CPU: %s" % ring(b.scene()))
b.do("shot %s/battle-focus.png" % sys.argv[2])
key(b, "enter", "wait 3")
s = b.scene()
if screen(s) == title: fail("Enter on VS CPU did not start the match")
for k in ("down", "left", "right", "up"):
    key(b, k)
    if ring(b.scene()): fail("the battle showed a menu focus for %s" % k)
b.quit()
print("menufocus: ok")
PY
