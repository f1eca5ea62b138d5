#!/usr/bin/env bash
# The first generation from a fresh save switched to version 0: title, how-to, a fight by touches, the result's pile and coins, power-up, coin fighters, back to the title, the battle button.
set -euo pipefail
bin="$1"; out="$2"
rm -rf "$out"; mkdir -p "$out"
fail() { echo "FAIL: $*" >&2; exit 1; }

for lang in en ja; do
PINDOL_E2E_LIB="$(cd "$(dirname "$0")" && pwd)/lib" python3 - "$bin" "$out" "$lang" <<'PY' || fail "the first-generation run ($lang) did not go as expected"
import os, sqlite3, sys
bin, out, lang = sys.argv[1:4]
sys.argv = sys.argv[:3]
sys.path.insert(0, os.environ["PINDOL_E2E_LIB"])
from pindolgame import Game, P, W, H, nodes, screen, centre, button  # the game on a pipe
T = 1800000000
save = "save-" + lang

def shot(g, name):
    g.do("shot %s/%s-%s.png" % (out, name, lang))

def fighters(scene):
    return sorted((n for n in nodes(scene) if n["class"] == "Fighter"), key=lambda n: n["x"])

def texts(scene):
    return [n["text"] for n in nodes(scene) if "text" in n]

def visible(scene, cls):
    return [n for n in nodes(scene) if n["class"] == cls]

# A fresh installation, then the saved game version switched to the first generation.
g = Game("first", T - 3600, 1, "--lang", lang, save=save)
g.do("wait 3")
g.quit()
db = sqlite3.connect(os.path.join(out, save, "store.sqlite3"))
db.execute("UPDATE kv SET value = 0 WHERE key = ?", (P + "GameModel.gameVersion",))
assert db.total_changes == 1, "no saved game version to switch"
db.commit()
db.close()

g = Game("classic-" + lang, T, 4, "--lang", lang, save=save)
title = g.until(lambda s: screen(s) == "TitleLayer", 6)
assert title, "the intro did not open the first-generation title"
assert "Ver1.17" in texts(title), texts(title)
g.do("wait 1")
shot(g, "title")

# Start: the how-to the first time, then any touch starts the fight.
g.tap(button(title, "icon_play"), "wait 1.2")
howto = g.scene()
assert screen(howto) == "HowtoLayer", screen(howto)
g.tap((W // 2, H // 2), "wait 1.2")
fight = g.until(lambda s: screen(s) == "PlayLayer", 2)
assert fight, "the how-to did not start the fight"
g.do("wait 2")  # the countdown

# Play by touches: walk up on the pad, punch with key A; three rivals, then let go and lose.
pad_forward, key_a = (165, 110), None
beaten, shots = 0, 0
for step in range(2000):
    s = g.scene()
    if screen(s) != "PlayLayer":
        break
    score = [t for t in texts(s) if t and ("1" <= t[-1] <= "9")]
    beaten = int(score[-1].split()[-1]) - 1 if score else beaten
    if beaten >= 3:
        break
    if key_a is None:
        key_a = centre(next(n for n in nodes(s) if n.get("frame") == "play_key_a"))
    f = fighters(s)
    if len(f) < 2 or f[1]["x"] > W:
        g.do("wait 0.25")  # between rivals
        continue
    d = (f[1]["x"] + f[1]["w"] / 2) - (f[0]["x"] + f[0]["w"] / 2)
    if d > 105:
        g.do("down 1 %d %d" % pad_forward, "wait 0.15", "up 1 %d %d" % pad_forward, "frames 1")
    else:
        if shots == 0 and step > 20:
            g.do("tap %d %d" % key_a, "frames 4")  # mid-swing
            shot(g, "fight")
            g.do("wait 0.14")
            shots = 1
        else:
            g.do("tap %d %d" % key_a, "wait 0.2")
assert beaten >= 3, "three rivals were not beaten (%d)" % beaten
def knocked_out(s):
    fills = [n for n in nodes(s) if n["class"] == "eng::LayerColor" and n["color"] == [255, 255, 0] and n["x"] < W / 2]
    return screen(s) != "PlayLayer" or (fills and fills[0]["w"] == 0)
assert g.until(knocked_out, 600, step=1), "the player was never knocked out"
result = g.until(lambda s: screen(s) == "ResultLayer", 3, step=0.1)
assert result, "the run did not end on the result screen"
assert g.store()[P + "GameModel.coin"] > 0, "the coins were not booked on arrival"

# The result: one small fighter falls per rival beaten (from 4 s), the popup waits for 7.3 s.
g.do("wait 6.4")
r = g.scene()
pile = visible(r, "LevelSprite")
assert len(pile) == 3, "fighters in the pile: %d" % len(pile)
assert all(0 < p["x"] + p["w"] / 2 < W and 0 < p["y"] + p["h"] / 2 < H for p in pile), pile
store = g.store()
assert store[P + "GameModel.playCount"] == 1 and store[P + "GameModel.highscore.0"] == 3, store
assert 250 + 350 + 450 < store[P + "GameModel.coin"] <= 2 * (250 + 350 + 450), store[P + "GameModel.coin"]
shot(g, "result")

# The first play's popup: closing it opens the power-up screen over the result.
assert not [n for n in nodes(g.scene()) if n.get("frame") == "bt_close"], "the popup came before 7.3 s"
g.do("wait 1.2")
popup = g.scene()
close = [n for n in nodes(popup) if n.get("frame") == "bt_close"]
assert close, "no popup after the first play"
g.tap(centre(close[0]), "wait 1.5")
up = g.scene()
assert screen(up) == "PowerupLayer", screen(up)
g.do("wait 0.5")
shot(g, "powerup")

# A level bought: the attack row's button.
coins = g.store()[P + "GameModel.coin"]
g.tap(button(up, "logo_levelup" + ("_ja" if lang == "ja" else "")), "wait 0.5")
after = g.store()
assert after[P + "Level.hero.0.level"] == 2 and after[P + "GameModel.coin"] == coins - 140, after

# A coin fighter peeking in, tapped, pays its coins 1.6 s later.
def peeking(s):
    return [n for n in nodes(s) if n["class"] == "TapFighter" and 0 <= n["x"] and n["x"] + n["w"] <= W
            and any(m.get("frame") == "actor_mini" for m in nodes(n))]
s = g.until(lambda s: peeking(s), 20, step=0.2)
assert s, "no coin fighter came"
before = g.store()[P + "GameModel.coin"]
g.tap(centre(peeking(s)[0]), "wait 2")
paid = g.store()[P + "GameModel.coin"] - before
assert paid in (18, 54, 26, 78), paid  # levels 2 and 1: 8 + 10 plus up to 0 x 4, tripled one time in thirty

# Back to the result, then its title button to the title.
g.tap(button(g.scene(), "icon_back"), "wait 1.2")
assert screen(g.scene()) == "ResultLayer"
g.tap(button(g.scene(), "icon_back"), "wait 1.2")
t = g.scene()
assert screen(t) == "TitleLayer", screen(t)
assert any("3" in x for x in texts(t)), texts(t)

# The battle button opens the battle title; its links lead to either generation and keep the choice.
def battle_title(t):
    g.tap(button(t, "battle_bt_battle"), "wait 1.2")
    b = g.scene()
    assert screen(b) == "BattleTitleLayer", screen(b)
    return b

def link(b, tag):
    return centre(next(n for n in nodes(b) if n.get("frame") == "battle_bt_right" and n["tag"] == tag))

g.do("wait 0.5")
b = battle_title(t)
g.tap(link(b, 0), "wait 1.2")
t = g.scene()
assert screen(t) == "TitleLayer" and g.store()[P + "GameModel.gameVersion"] == 0, screen(t)
b = battle_title(t)
g.tap(link(b, 1), "wait 1.5")
assert screen(g.scene()) == "TitleLayer2", screen(g.scene())
assert g.store()[P + "GameModel.gameVersion"] == 1
g.quit()

# The desktop keys press exactly what fingers would: each key pressed is a new finger, so it
# replaces the keys held before; two keys pressed together make one event with both.
if lang == "en":
    k = Game("keys", T, 4, "--start", "classic-play", save="save-keys")
    assert k.until(lambda s: screen(s) == "PlayLayer", 6), "no fight opened"
    k.do("wait 2.2")
    def player(s):
        return fighters(s)[0]
    def head_reach(s):
        p = player(s)
        h = next(n for n in nodes(p) if n.get("frame") == "actor_head")
        return h["x"] - p["x"]
    x0 = player(k.scene())["x"]
    k.do("key right down", "wait 0.5")
    x1 = player(k.scene())["x"]
    assert x1 - x0 >= 150, (x0, x1)
    k.do("key a down", "frames 2")
    x2 = player(k.scene())["x"]
    k.do("wait 0.5")
    assert player(k.scene())["x"] == x2, "the pad was still held after key A"
    k.do("key a up", "key right up", "frames 2")
    rest = head_reach(k.scene())
    k.do("key a down", "key b down", "frames 10")
    assert head_reach(k.scene()) > rest + 40, "both keys did not head-butt"
    k.quit()
PY
done
echo ok
