#!/usr/bin/env bash
# The app sent to the background and back in the title world and in a fight: frozen frames, saved materials, reminders set and cleared.
source "$(dirname "$0")/lib/e2e.sh" "$@"

python3 - "$bin" "$out" <<'PY' || fail "background and foreground did not go as expected"
import json, os, sqlite3, subprocess, sys
bin, out = sys.argv[1:3]
sys.path.insert(0, os.environ["PINDOL_E2E_LIB"])
from pindolgame import Game, P, all_nodes, items, layers  # the shared pipe driver and helpers
T = 1800000000
MUSIC = "ZARA_141215_BGM.mp3"

def ops(calls, op):
    return [c["args"] for c in calls if c["op"] == op]

def prepared(name, values):
    """A save made by a short first run, then given the values of a later point of the game."""
    g = Game(name, T - 3600, 1, save=name)
    g.do("wait 3")
    g.quit()
    db = sqlite3.connect(os.path.join(out, name, "store.sqlite3"))
    for key, (kind, value) in values.items():
        db.execute("INSERT OR REPLACE INTO kv(key, type, value) VALUES (?, ?, ?)", (P + key, kind, value))
    db.commit()
    db.close()
    os.remove(os.path.join(out, name, "notifications.json"))

# --- 1. The first visit of the title world: the tutorial tree is broken, then the app leaves.
g = Game("title", T, 5, save="title")
g.do("wait 6", "hold 513 200 1", "frames 10")
held = g.ask("store")
assert held[P + "Game2.tutorialMode"] == 0 and sum(items(held).values()) == 0, "materials written too early"
g.ask("host"), g.ask("sounds")
g.do("background")
away = g.ask("store")
calls = g.ask("host")
frozen = g.ask("scene")
g.do("wait 3")
still = g.ask("scene")
quiet = g.ask("sounds")
# The tree's drops are saved on the way out: kind 1 three to five, kind 0 two, kind 4 one.
got = items(away)
assert 3 <= got[1] <= 5 and got[0] == 2 and got[4] == 1 and sum(got.values()) == got[1] + 3, got
# A fresh site is ready and the coin robot has not started: only the two plain reminders.
assert [c["op"] for c in calls] == ["RegistLocalPush"] * 2, calls
(text5, s5, id5), (text6, s6, id6) = ops(calls, "RegistLocalPush")
assert (s5, id5, s6, id6) == (604800, 1005, 2592000, 1006) and text5 and text6 and text5 != text6, calls
# Nothing moves or sounds while the app is away.
assert frozen == still, "frames went on in the background"
assert quiet == [], quiet
g.do("foreground", "frames 2")
back = g.ask("host")
assert back == [{"op": "RemoveLocalPush", "args": [1000, 1006]}], back
assert g.ask("scene") != still, "frames did not go on after the return"
# The world goes on where it was: the rock of the tutorial breaks, and its drops again wait for
# the title world to be left.
g.do("hold 788 100 1", "frames 10")
after = g.ask("store")
assert after[P + "Game2.tutorialMode"] == 1, "the tutorial did not go on after the return"
assert items(after) == got, "materials were written while the title world was shown"
g.do("background")
assert items(g.ask("store"))[6] >= 3, "the rock's drops were not saved on the second trip away"
g.quit()

# --- 2. Later in the game: a drill placed ten minutes ago and a running coin robot add the
# site's and the robot's reminders, in order, before the plain ones.
prepared("later", {"Game2.tutorialMode": (0, 4), "Mining2.mainState": (0, 3), "Mining2.timeStamp": (0, T - 600),
                   "CoinRobot.timeStamp": (0, T - 100)})
g = Game("later", T, 5, save="later")
g.do("wait 6")
start = g.ask("host")
assert ops(start, "RemoveLocalPush") == [[1000, 1006]], start
g.do("background")
left_at = g.now()
calls = g.ask("host")
regs = ops(calls, "RegistLocalPush")
assert [r[2] for r in regs] == list(range(1000, 1007)), calls
assert abs(regs[0][1] - (T - 600 + 3600 - left_at)) <= 1, (regs[0], left_at)
assert [r[1] for r in regs[1:]] == [43200, 86400, 172800, 259200, 604800, 2592000], regs
assert len({r[0] for r in regs}) == 7 and all(r[0] for r in regs), regs
schedule = {n["id"]: n["due"] for n in json.load(open(os.path.join(out, "later", "notifications.json")))}
assert sorted(schedule) == list(range(1000, 1007)), schedule
g.do("foreground")
assert ops(g.ask("host"), "RemoveLocalPush") == [[1000, 1006]]
assert json.load(open(os.path.join(out, "later", "notifications.json"))) == [], "the schedule was not cleared"
g.quit()

# --- 3. With the reminders switched off, leaving and coming back asks the host for nothing.
prepared("off", {"GameModel.flagLocalPush": (1, 0), "Game2.tutorialMode": (0, 4), "CoinRobot.timeStamp": (0, T - 100)})
g = Game("off", T, 5, save="off")
g.do("wait 6", "background", "wait 1", "foreground", "wait 1")
calls = g.ask("host")
assert not ops(calls, "RegistLocalPush") and not ops(calls, "RemoveLocalPush"), calls
g.quit()

# --- 4. In the middle of a fight: the music is paused, not stopped, and the fight stands still.
g = Game("fight", T, 5, "--start", "play", save="fight")
g.do("wait 6")
fight = g.ask("scene")
assert layers(fight) == ["PlayLayer2"], layers(fight)
assert g.ask("sounds").count(MUSIC) == 1, "the fight's music did not start"
g.ask("host")
g.do("background")
frozen = g.ask("scene")
calls = g.ask("host")
assert [r[2] for r in ops(calls, "RegistLocalPush")] == [1005, 1006], calls
g.do("wait 5")
assert g.ask("scene") == frozen, "the fight went on in the background"
assert g.ask("sounds") == []
g.do("foreground", "wait 2")
assert ops(g.ask("host"), "RemoveLocalPush") == [[1000, 1006]]
assert MUSIC not in g.ask("sounds"), "the music was started again instead of resumed"
again = g.ask("scene")
assert layers(again) == ["PlayLayer2"] and again != frozen, "the fight did not go on"

# --- 5. The fight's own pause outlasts a trip to the background: back in the foreground the
# pause popup is still up and nothing moves until the player resumes.
def pause_button(s, frame):
    return next((round(n["x"] + n["w"] / 2), round(n["y"] + n["h"] / 2)) for n in all_nodes(s)
                if n["class"] == "QSControlButton" and n["visible"] and any(m.get("frame") == frame for m in all_nodes(n)))
g.do("tap %d %d" % pause_button(again, "bt_icon_pause"), "wait 1")
paused = g.ask("scene")
assert any(n["class"] == "PopupLayer" and n["visible"] for n in all_nodes(paused)), "no pause popup"
g.ask("sounds")
g.do("background", "wait 3", "foreground", "wait 3")
assert g.ask("scene") == paused, "the paused fight moved after the return"
g.do("tap %d %d" % pause_button(paused, "bt_pause_resume"), "wait 2")
resumed = g.ask("scene")
assert resumed != paused and not any(n["class"] == "PopupLayer" and n["visible"] for n in all_nodes(resumed)), "not resumed"
assert MUSIC not in g.ask("sounds"), "the music was started again instead of resumed"
g.quit()
PY
echo "background: ok"
