#!/usr/bin/env bash
# The tutorial interrupted at every step: the game quits and starts again on the same save, and goes on from that step.
source "$(dirname "$0")/lib/e2e.sh" "$@"

python3 - "$bin" "$out" <<'PY' || fail "the tutorial did not resume as expected"
import os, sys
sys.path.insert(0, os.environ["PINDOL_E2E_LIB"])
from pindolgame import *  # noqa: the shared driver and helpers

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
