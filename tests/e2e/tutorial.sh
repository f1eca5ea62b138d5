#!/usr/bin/env bash
# The whole tutorial from a fresh install, each step checked on the screen and in the store.
set -euo pipefail
bin="$1"; out="$2"
rm -rf "$out"; mkdir -p "$out"
fail() { echo "FAIL: $*" >&2; exit 1; }

PINDOL_E2E_LIB="$(cd "$(dirname "$0")" && pwd)/lib" python3 - "$bin" "$out" <<'PY' || fail "the tutorial did not go as expected"
import os, sys
sys.path.insert(0, os.environ["PINDOL_E2E_LIB"])
from pindolgame import *  # noqa: the shared driver and helpers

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

# 4. The workshop: leaving the title world wrote the materials; the arrow is on the make button.
g.tap(button(field, "icon_hp"), "wait 2")
shop = g.scene()
assert screen(shop) == "PowerupLayer2", screen(shop)
got = items(g.store())
assert 3 <= got[1] <= 5 and got[0] == 2 and got[4] == 1 and 3 <= got[6] <= 5 and got[7] == 2 and got[12] == 1, got
# While the title world was shown the materials were written within seconds: never more than it credited.
assert all(n <= got.get(k, 0) for k, n in items(broke).items()), (items(broke), got)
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
