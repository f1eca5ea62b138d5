#!/usr/bin/env bash
# A return visit a day later: objects broken on the first day stand again, the saved materials are there, the notifications are cancelled.
source "$(dirname "$0")/lib/e2e.sh" "$@"

python3 - "$bin" "$out" <<'PY' || fail "the return visit did not go as expected"
import json, os, subprocess, sys
bin, out = sys.argv[1:3]
sys.path.insert(0, os.environ["PINDOL_E2E_LIB"])
from pindolgame import Game, P, items, objects  # the shared pipe driver and helpers
T = 1800000000                # the first day, 2027-01-15 08:00 UTC
T2 = T + 86400 + 3600         # the next day, an hour later in the day

def slots(store):
    return {i: {f: store[P + "ObjectStamina.stamina%d.%s" % (i, f)] for f in ("objectID", "putX", "putY", "reviveTime")}
            for i in range(11)}

FRAME = ["object_fighter0"] + ["object_rock%d" % i for i in range(7)] + ["object_tree%d" % i for i in range(6)]
SECONDS = [0, 1.6, 1.2, 2.0, 1.4, 2.4, 1.8, 2.8, 1.8, 1.2, 1.6, 2.4, 2.2, 2.0]

def cell(x, y):
    # the bottom centre of an object standing on grid cell (x, y) of the 1136-wide field
    return 293 + 110 * x + (55 if y % 2 else 0), 5 + 70 * y

def stands_on(o, point):
    return abs(o["x"] + o["w"] / 2 - point[0]) < 1 and abs(o["y"] - point[1]) < 1

def inside(o, x, y):
    return o["x"] <= x <= o["x"] + o["w"] and o["y"] <= y <= o["y"] + o["h"]

def lone_point(o, field):
    # a point on the object that no other object covers, so a finger there wears down only it
    for fy in (0.5, 0.3, 0.7, 0.15, 0.85):
        for fx in (0.5, 0.3, 0.7, 0.15, 0.85):
            x, y = round(o["x"] + o["w"] * fx), round(o["y"] + o["h"] * fy)
            if all(not inside(p, x, y) for p in field if p is not o):
                return x, y
    return None

# --- Day one: a fresh install, the tutorial, then two objects broken in the full world.
g = Game("day1", T, 7)
g.do("wait 6", "hold 513 200 1", "frames 10", "hold 788 100 1", "frames 10",
     "tap 1076 60", "wait 2", "tap 728 140", "wait 1", "tap 598 180", "wait 3", "tap 568 60", "wait 2",
     "tap 50 590", "wait 2", "tap 623 200", "wait 12", "tap 568 320", "wait 93", "tap 793 60", "wait 2",
     "tap 1076 60", "wait 2", "tap 50 590", "wait 4")
before = g.ask("store")
assert before[P + "Game2.tutorialMode"] == 4, "the tutorial did not finish on day one"
field = objects(g.ask("scene"), hidden=True)
assert len(field) == 11, len(field)
assert all(s["reviveTime"] <= g.now() for s in slots(before).values()), slots(before)

# The two quickest objects to break that a finger can reach alone.
by_slot = {}
for i, s in slots(before).items():
    match = [o for o in field if o["frame"] == FRAME[s["objectID"]] and stands_on(o, cell(s["putX"], s["putY"]))]
    assert len(match) == 1, (i, s, match)
    by_slot[i] = match[0]
breakable = sorted((SECONDS[s["objectID"]], i) for i, s in slots(before).items()
                   if s["objectID"] != 0 and lone_point(by_slot[i], field))
broken = [i for _, i in breakable[:2]]
assert len(broken) == 2, breakable
for i in broken:
    x, y = lone_point(by_slot[i], field)
    hold = int(SECONDS[slots(before)[i]["objectID"]] * 1000 / 16.666666) // 4 + 1
    g.do("down 0 %d %d" % (x, y), "frames %d" % hold, "up 0 %d %d" % (x, y), "frames 1")
broke_at = g.now()
scene1, store1 = g.ask("scene"), g.ask("store")
after = slots(store1)
# Both slots hold new objects that come back a second apart, later than now; the field shows 9.
assert len(objects(scene1, hidden=True)) == 9, [o["frame"] for o in objects(scene1, hidden=True)]
revive = sorted(after[i]["reviveTime"] for i in broken)
assert revive[0] > broke_at - 1 and revive[1] == revive[0] + 1, (revive, broke_at)
assert items(store1) == items(before), "the materials were written while the title world was shown"
# The back key ends the game; it schedules the reminders on its way out.
g.do("back")
g.wait_exit()
quit_at = g.now()
pushes = {n["id"]: n for n in json.load(open(os.path.join(out, "save", "notifications.json")))}
assert sorted(pushes) == [1005, 1006], pushes
assert abs(pushes[1005]["due"] - (quit_at + 604800)) < 2 and abs(pushes[1006]["due"] - (quit_at + 2592000)) < 2, pushes

# --- Day two: the same save a day and an hour later.
g = Game("day2", T2, 7)
start_calls = g.ask("host")
g.do("wait 6")
calls = start_calls + g.ask("host")
scene2, store2 = g.ask("scene"), g.ask("store")
schedule = json.load(open(os.path.join(out, "save", "notifications.json")))
g.do("quit")
g.wait_exit()

# The reminders were cancelled when the model came up, and the schedule is empty.
removes = [c["args"] for c in calls if c["op"] == "RemoveLocalPush"]
assert removes == [[1000, 1006]], calls
assert not [c for c in calls if c["op"] == "RegistLocalPush"], calls
assert schedule == [], "the schedule was not cleared: %s" % schedule

# Every slot is visible again, and the field shows all eleven, the two new ones where the store says.
now2 = slots(store2)
assert now2 == after, "the slots changed overnight"
assert all(s["reviveTime"] <= T2 for s in now2.values()), now2
field2 = objects(scene2, hidden=True)
assert len(field2) == 11, [o["frame"] for o in field2]
for i in broken:
    s = now2[i]
    assert [o for o in field2 if o["frame"] == FRAME[s["objectID"]] and stands_on(o, cell(s["putX"], s["putY"]))], (i, s)

# The materials of day one were kept: each broken object gave its three drops.
DROPS = {1: [(6, 3, 3), (7, 2, 1), (12, 1, 0)], 2: [(8, 3, 3), (10, 1, 0), (14, 1, 0)], 3: [(6, 3, 3), (8, 2, 1), (15, 1, 0)],
         4: [(13, 3, 3), (15, 1, 1), (21, 1, 0)], 5: [(10, 3, 3), (14, 1, 1), (22, 1, 0)], 6: [(7, 3, 3), (12, 2, 2), (16, 1, 0)],
         7: [(9, 3, 3), (11, 1, 1), (17, 1, 0)], 8: [(1, 3, 3), (0, 2, 1), (4, 1, 0)], 9: [(2, 3, 3), (1, 2, 1), (18, 1, 0)],
         10: [(0, 3, 3), (3, 2, 1), (21, 1, 0)], 11: [(1, 3, 3), (2, 2, 1), (19, 1, 0)], 12: [(0, 3, 3), (5, 1, 1), (23, 1, 0)],
         13: [(4, 3, 3), (3, 1, 1), (20, 1, 0)]}
low, high = dict(items(before)), dict(items(before))
for i in broken:
    for kind, base, extra in DROPS[slots(before)[i]["objectID"]]:
        low[kind] += base
        high[kind] += base + max(extra - 1, 0)
got = items(store2)
assert all(low[k] <= got[k] <= high[k] for k in got), (low, got, high)
assert got != items(before), "nothing was saved from day one"

# A version-2 return visit counts no new play day: the day was counted at install and only the
# first-generation result screen counts more.
assert store2[P + "GameBaseModel.dayCount"] == 1 and store2[P + "GameBaseModel.lastplayday"] == T, (
    store2[P + "GameBaseModel.dayCount"], store2[P + "GameBaseModel.lastplayday"])
assert store2[P + "Game2.tutorialMode"] == 4
PY
echo "return_visit: ok"
