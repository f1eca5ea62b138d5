#!/usr/bin/env bash
# The online battle against what is not a fair opponent: a peer that never answers, a relay away for 5 s, a peer sending impossible values.
source "$(dirname "$0")/lib/e2e.sh" "$@"
relay="$(dirname "$bin")/server/pindol-relay"
rawpeer="$(dirname "$bin")/tests/netfault/pindol_rawpeer"
[ -x "$relay" ] || fail "no pindol-relay beside $bin"
[ -x "$rawpeer" ] || fail "no pindol_rawpeer in $(dirname "$bin")/tests/netfault"

# bounded: about 40 s here (a 5 s handshake wait, a 5 s outage, one poisoned match)
timeout -k 5 120 python3 - "$bin" "$out" "$relay" "$rawpeer" >"$out/report.json" <<'PY' || fail "status $?: $(cat "$out/report.json")"
import json, os, re, subprocess, sys, time
bin, out, relay_bin, rawpeer = sys.argv[1:5]
sys.path.insert(0, os.environ["PINDOL_E2E_LIB"])
from pindolgame import screen, button
import onlinematch as om

om.exit_on_term()
started = time.monotonic()
report = {}


def lone_rooms(relay):
    """How many rooms a first player has entered on the relay so far."""
    return len(re.findall(r"#1\) joined, 1 in the room", open(relay.log).read()))


def looking(g):
    g.tap(button(g.scene(), "battle_bt_vs"), "frames 1")
    end = time.monotonic() + 10
    scene = g.scene()
    while om.wait_text(scene) != om.WAITING:
        assert time.monotonic() < end, "never looking for an opponent: %s" % om.wait_text(scene)
        scene = om.pace(g, 0.1)


def peer(relay, mode, seconds):
    p = subprocess.Popen([rawpeer, relay.address, mode, str(seconds)], stdout=subprocess.PIPE, text=True,
                         stderr=open(os.path.join(out, "rawpeer.err"), "a"))
    first = json.loads(p.stdout.readline() or "{}")
    return p, first


relay = om.Relay(relay_bin, out, args=("--log-level", "debug"))  # room events are logged at debug
procs = []
try:
    a = om.new_game("a", 41, relay.address, "save-a")
    b = om.new_game("b", 42, relay.address, "save-b")
    for g in (a, b):
        assert g.until(lambda s: screen(s) == "BattleTitleLayer", 10), "no battle title"

    # (1) A peer joins the waiting player's room and never answers: within 6 s the player is
    # in a room of its own again, and then meets a real opponent.
    looking(a)
    rooms = lone_rooms(relay)
    silent, first = peer(relay, "silent", 12)
    procs.append(silent)
    assert first.get("joined") == 2, first
    t0 = time.monotonic()
    frames = 0
    while lone_rooms(relay) == rooms:
        assert time.monotonic() < t0 + 6, "still held by the silent peer after 6 s"
        # the game's clock kept with the real one: the wait is counted on the game's
        due = int((time.monotonic() - t0) * 60) - frames
        if due > 0:
            a.do("frames %d" % due)
            frames += due
        a.scene()
        time.sleep(0.01)
    report["new_room_after_silent_peer_seconds"] = round(time.monotonic() - t0, 2)
    b.tap(button(b.scene(), "battle_bt_vs"), "frames 1")
    pair = om.Pair(a, b)
    sa, sb = om.meet(pair, 15)
    assert sorted(om.name_labels(sa)) == sorted(om.name_labels(sb)), (om.name_labels(sa), om.name_labels(sb))
    for g in (a, b):
        g.tap(button(g.scene(), "battle_bt_giveup"), "frames 1")
    pair.until(lambda x, y: screen(x) == "BattleTitleLayer" and screen(y) == "BattleTitleLayer", 10, "both leaving")
    silent.kill()

    # (2) The relay away for 5 s while both look for an opponent: they meet within 6 s of its return.
    port = int(relay.address.rsplit(":", 1)[1])
    relay.kill()
    for g in (a, b):
        g.tap(button(g.scene(), "battle_bt_vs"), "frames 1")
    t0 = time.monotonic()
    while time.monotonic() < t0 + 5:
        sa, sb = pair.step()
    assert om.waiting(sa) and om.waiting(sb), "a game stopped waiting"
    relay = om.Relay(relay_bin, out, port=port, name="relay2", args=("--log-level", "debug"))
    t0 = time.monotonic()
    sa, sb = om.meet(pair, 6)
    report["met_after_relay_return_seconds"] = round(time.monotonic() - t0, 2)
    for g in (a, b):
        g.tap(button(g.scene(), "battle_bt_giveup"), "frames 1")
    pair.until(lambda x, y: screen(x) == "BattleTitleLayer" and screen(y) == "BattleTitleLayer", 10, "both leaving")

    # (3) A peer sending impossible values: the game's own reports stay sound, and its match
    # ends normally on the timer.
    looking(a)
    rogue, first = peer(relay, "poison", 60)
    procs.append(rogue)
    scene, _ = om.step_alone(a, lambda s: om.result(s) is not None, 60, "the poisoned match's end")
    report["poisoned_result"] = om.result(scene)
    summary = json.loads(rogue.stdout.readline() or "{}")
    rogue.wait(timeout=10)
    report["rawpeer"] = summary
    assert rogue.returncode == 0 and summary.get("unsound") == 0 and summary.get("received", 0) > 100, summary
    assert summary.get("game_left") and min(summary["round_over"]) >= 0, summary
    drops = open(os.path.join(out, "a.err")).read().count("dropped a fighter state")
    assert drops == 1, "the dropped reports were logged %d times" % drops
    for g in (a, b):
        g.quit()
finally:
    for p in procs:
        if p.poll() is None:
            p.kill()
    relay.stop()
report["seconds"] = round(time.monotonic() - started, 1)
print(json.dumps(report, sort_keys=True))
PY
echo "online rogue: $(cat "$out/report.json")"
