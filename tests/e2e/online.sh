#!/usr/bin/env bash
# The online battle between two games through pindol-relay on loopback: names, matchmaking, one match to its result, rematch and leave.
source "$(dirname "$0")/lib/e2e.sh" "$@"
relay="$(dirname "$bin")/server/pindol-relay"
[ -x "$relay" ] || fail "no pindol-relay beside $bin"

# bounded: the run takes 10 to 20 s here, most of it the match on the games' paced clocks
timeout -k 5 55 python3 - "$bin" "$out" "$relay" >"$out/report.json" <<'PY' || fail "status $?: $(cat "$out/report.json")"
import json, os, sys, time
bin, out, relay_bin = sys.argv[1:4]
sys.path.insert(0, os.environ["PINDOL_E2E_LIB"])
from pindolgame import P, screen, button, nodes
import onlinematch as om

om.exit_on_term()
started = time.monotonic()
report = {}
relay = om.Relay(relay_bin, out)
try:
    a = om.new_game("a", 11, relay.address, "save-a")
    b = om.new_game("b", 12, relay.address, "save-b")
    for g, name in ((a, "Aoi"), (b, "Ren")):
        om.name_game(g, name)

    # The first game waits alone: the runner, then its panel collection and back.
    bt = a.scene()
    a.tap(button(bt, "battle_bt_vs"), "frames 1")
    scene = a.until(lambda s: om.waiting(s) is not None, 4)
    assert scene, "the VS button did not open the waiting game: %s" % screen(a.scene())
    end = time.monotonic() + 10
    while om.wait_text(scene) != om.WAITING:
        assert time.monotonic() < end, "never looking for an opponent: %s" % om.wait_text(scene)
        scene = om.pace(a, 0.5)
    # Run for a while, jumping for the panels (a second tap in the air jumps again: the upper
    # row needs both); the relay keeps the lone player in its room meanwhile.
    second_jump_at, frames = None, 0
    while frames < 60 * 10:
        runner = om.waiting(scene)
        hero = next(n for n in nodes(runner) if n.get("frame", "").startswith("game0_hero"))
        ahead = [n for n in nodes(runner) if n.get("frame", "").startswith("game0_panel_")]
        grounded = hero["y"] <= 80.5
        for p in ahead:
            gap = p["x"] - (hero["x"] + hero["w"])
            upper = p["y"] > 200
            if grounded and second_jump_at is None and ((not upper and 15 <= gap < 21) or (upper and 100 <= gap < 106)):
                a.do("tap 600 400")
                second_jump_at = frames + 24 if upper else None
        if second_jump_at is not None and frames >= second_jump_at:
            a.do("tap 600 400")
            second_jump_at = None
        scene = om.pace(a, 2 / 60)
        frames += 2
    assert om.wait_text(scene) == om.WAITING, om.wait_text(scene)
    report["panels_caught"] = {k[len(P) + len("GameModel."):]: v for k, v in a.store().items()
                               if "waitPanels" in k and v}
    report["wait_coins_shown"] = next(n["text"] for n in nodes(om.waiting(scene)) if n["class"] == "eng::LabelAtlas")
    # the status text blinks: the picture is taken while it shows
    end = time.monotonic() + 5
    while om.WAITING not in om.texts(scene):
        assert time.monotonic() < end, "the waiting text never showed"
        scene = om.pace(a, 0.05)
    a.do("shot waiting.png")
    a.do("tap %d %d" % om.item(scene, "game0_bt_menu"))
    scene = om.pace(a, 0.5)
    assert "game0_bt_back" in om.frames_shown(scene), "no collection screen"
    assert "game0_panel_per" in om.frames_shown(scene), om.frames_shown(scene)
    grid = [f for f in om.frames_shown(scene) if f.startswith("game0_panel_") and f != "game0_panel_per"]
    # the runner's own panels may peek out above the screen's top edge: count the grid's 30
    assert len([f for f in grid if f == "game0_panel_secret"]) == 30 - len(report["panels_caught"]), grid
    a.do("shot collection.png")
    a.do("tap %d %d" % om.item(scene, "game0_bt_back"))
    scene = om.pace(a, 0.5)
    assert "game0_bt_back" not in om.frames_shown(scene), "the collection screen stayed"
    assert om.wait_text(scene) == om.WAITING

    # The second game joins: both leave their waiting games for one arena, the names crossed.
    b.tap(button(b.scene(), "battle_bt_vs"), "frames 1")
    pair = om.Pair(a, b)
    t0 = time.monotonic()
    sa, sb = om.meet(pair)
    report["meet_seconds"] = round(time.monotonic() - t0, 2)
    la, lb = om.name_labels(sa), om.name_labels(sb)
    assert la == lb and sorted(la) == ["Aoi (0 wins)", "Ren (0 wins)"], (la, lb)
    report["names"] = la
    # the room's creator plays fighter 1 (left); each game shows its own fighter's buttons only
    first = 0 if la[0].startswith("Aoi") else 1
    def sides(s):
        return sorted({n["tag"] for n in nodes(s) if n["class"] == "eng::MenuItemSprite" and n["tag"] in (0, 1, 2, 3)})
    own = ([0, 1], [2, 3]) if first == 0 else ([2, 3], [0, 1])
    assert (sides(sa), sides(sb)) == own, (sides(sa), sides(sb))

    # One match: the attacker punches and kicks; both sides' gauges are compared at every step.
    attacker = 0
    run = om.fight(pair, attacker, shots=("match-a.png", "match-b.png"))
    json.dump(run["history"], open(os.path.join(out, "history.json"), "w"))
    report.update(om.check_match(run, first, max_lag=10, countdown_apart=2))
    ra, rb = report["results"]
    report["attacker_won"] = ra == "battle_logo_win"
    report["match_steps"] = pair.steps

    # The store: the winner's win count, both battle counts.
    for _ in range(30):
        pair.step()
    wins = {}
    for g, tag in ((a, "a"), (b, "b")):
        st = g.store()
        wins[tag] = (st.get(P + "GameModel.winCount"), st.get(P + "GameModel.battleCount"))
    won = {"battle_logo_win": 1, "battle_logo_lose": 0, "battle_logo_draw": 0}
    assert wins == {"a": (won[ra], 1), "b": (won[rb], 1)}, wins
    report["store"] = wins

    # Rematch on one side, leave on the other: the first back in the waiting game, the second on the title.
    sa, sb = pair.until(lambda x, y: "battle_bt_rematch" in om.frames_shown(x) and
                        "battle_bt_giveup" in om.frames_shown(y), 10, "the result buttons")
    cmds_a = ("tap %d %d" % button(sa, "battle_bt_rematch"),)
    cmds_b = ("tap %d %d" % button(sb, "battle_bt_giveup"),)
    pair.step(cmds_a, cmds_b)
    sa, sb = pair.until(lambda x, y: om.wait_text(x) == om.WAITING and screen(y) == "BattleTitleLayer", 15,
                        "the rematch and the leave")
    # alone again: it keeps waiting, and a give-up takes it back to the title
    for _ in range(60):
        sa, sb = pair.step()
    assert om.wait_text(sa) == om.WAITING and screen(sb) == "BattleTitleLayer"
    pair.step(("tap %d %d" % button(sa, "battle_bt_giveup"),))
    pair.until(lambda x, y: screen(x) == "BattleTitleLayer", 10, "giving up the rematch")
    for g in (a, b):
        g.quit()
finally:
    relay.stop()
report["seconds"] = round(time.monotonic() - started, 1)
print(json.dumps(report, sort_keys=True))
PY
for f in waiting.png collection.png match-a.png match-b.png; do
  [ -s "$out/$f" ] || fail "no screenshot $f"
done
echo "online: $(cat "$out/report.json")"
