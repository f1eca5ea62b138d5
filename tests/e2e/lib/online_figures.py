# The online battle's figures, measured on loopback: how soon each player is told, and what a poisoning peer costs.
# Usage: python3 tests/e2e/lib/online_figures.py PINDOL OUTPUT_DIR [RUNS]
# (PINDOL is build/pindol; pindol-relay and the bare client are found beside it, as the
# end-to-end runs find them.) RUNS (default 10) of each: the opponent gives up, the opponent's
# game is SIGKILLed, the relay is SIGKILLed, each mid-fight; prints the seconds from the event
# to the words on the other screen(s), median and worst. Then a match against a peer sending
# plain states and one against a peer sending impossible ones: the game's wall time per frame
# of the fight, and their ratio. One JSON line on standard output.
import json, os, statistics, subprocess, sys, time
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.argv[1:3] = [os.path.abspath(a) for a in sys.argv[1:3]]  # the games run in the output folder
from pindolgame import screen, button, bin, out
import onlinematch as om
import presence

runs = int(sys.argv[3]) if len(sys.argv) > 3 else 10
build = os.path.dirname(os.path.abspath(bin))
relay_bin = os.path.join(build, "server", "pindol-relay")
rawpeer = os.path.join(build, "tests", "netfault", "pindol_rawpeer")
os.makedirs(out, exist_ok=True)
om.exit_on_term()


def figure(xs):
    return {"median": round(statistics.median(xs), 2), "worst": round(max(xs), 2), "runs": len(xs)}


def titled(g):
    assert g.until(lambda s: screen(s) == "BattleTitleLayer", 10), "no battle title"
    return g


def frame_cost(relay, mode, seed):
    """Wall seconds per frame of one game's fight against the bare client in `mode`."""
    g = titled(om.new_game("cost-%s-%d" % (mode, seed), seed, relay.address, "save-cost-%s-%d" % (mode, seed)))
    g.tap(button(g.scene(), "battle_bt_vs"), "frames 1")
    om.step_alone(g, lambda s: om.wait_text(s) == om.WAITING, 10, "looking")
    p = subprocess.Popen([rawpeer, relay.address, mode, "60"], stdout=subprocess.PIPE, text=True)
    om.step_alone(g, lambda s: om.timer(s) is not None and om.timer(s) <= 29, 20, "the fight")
    t0, frames = time.monotonic(), 0
    while frames < 60 * 20:
        g.do("frames 30")
        g.scene()
        frames += 30
    cost = (time.monotonic() - t0) / frames
    p.kill()
    g.quit()
    return cost


report = {}
relay = om.Relay(relay_bin, out)
try:
    a = titled(om.new_game("a", 51, relay.address, "save-a"))
    b = titled(om.new_game("b", 52, relay.address, "save-b"))
    left = [presence.right_hand_keys_then_leave(a, b)["told_seconds"] for _ in range(runs)]
    report["leave_to_words_seconds"] = figure(left)
    killed = []
    for i in range(runs):
        r, b = presence.killed(a, b, lambda: om.new_game("k%d" % i, 60 + i, relay.address, "save-k%d" % i))
        titled(b)
        killed.append(r["told_seconds"])
    report["kill_to_words_seconds"] = figure(killed)
    port = int(relay.address.rsplit(":", 1)[1])
    dead = []
    for i in range(runs):
        dead += presence.relay_killed(a, b, relay)["told_seconds"]
        relay = om.Relay(relay_bin, out, port=port, name="relay%d" % i)
    report["relay_kill_to_words_seconds"] = figure(dead)
    for g in (a, b):
        g.quit()
    clean = [frame_cost(relay, "clean", 80 + i) for i in range(2)]
    poison = [frame_cost(relay, "poison", 90 + i) for i in range(2)]
    report["frame_ms"] = {"clean": round(1000 * min(clean), 3), "poison": round(1000 * min(poison), 3),
                          "ratio": round(min(poison) / min(clean), 2)}
finally:
    relay.stop()
print(json.dumps(report, sort_keys=True))
