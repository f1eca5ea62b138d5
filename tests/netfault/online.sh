#!/usr/bin/env bash
# The online battle of two headless games through a delayed, jittery, lossy link, then a relay killed mid-match.
# Usage: online.sh PINDOL PINDOL_RELAY OUTPUT_DIR
# The link (netns.sh): 50 ms (+-10) each way, so 100 ms round trip, and 2 % of the packets
# dropped in each direction; the games in one namespace, the relay in the other.
set -uo pipefail
bin="$(realpath "$1")"
relay_bin="$(realpath "$2")"
out="$(realpath -m "$3")"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/netns.sh"
rm -rf "$out"; mkdir -p "$out"
netns_up 50 10 2

PINDOL_E2E_LIB="$here/../e2e/lib" timeout -k 5 80 python3 - "$bin" "$out" "$relay_bin" "$ns_c" "$ns_r" "$addr_r" \
  >"$out/report.json" <<'PY'
import json, os, sys, time
bin, out, relay_bin, ns_c, ns_r, addr_r = sys.argv[1:7]
sys.path.insert(0, os.environ["PINDOL_E2E_LIB"])
from pindolgame import screen, button
import onlinematch as om

om.exit_on_term()
started = time.monotonic()
report = {}
relay = om.Relay(relay_bin, out, host=addr_r, prefix=("ip", "netns", "exec", ns_r))
players = ("ip", "netns", "exec", ns_c)
try:
    a = om.new_game("a", 21, relay.address, "save-a", prefix=players)
    b = om.new_game("b", 22, relay.address, "save-b", prefix=players)
    for g, name in ((a, "Aoi"), (b, "Ren")):
        om.name_game(g, name)
    a.tap(button(a.scene(), "battle_bt_vs"), "frames 1")
    end = time.monotonic() + 15
    scene = a.scene()
    while om.wait_text(scene) != om.WAITING:
        assert time.monotonic() < end, "never looking for an opponent: %s" % om.wait_text(scene)
        scene = om.pace(a, 0.1, pause=0.015)
    b.tap(button(b.scene(), "battle_bt_vs"), "frames 1")

    # The games' clocks run about as fast as the real one, so the link's delay is felt in full.
    pair = om.Pair(a, b, pause=0.015)
    sa, sb = om.meet(pair, 30)
    la, lb = om.name_labels(sa), om.name_labels(sb)
    assert la == lb and sorted(la) == ["Aoi (0 wins)", "Ren (0 wins)"], (la, lb)
    first = 0 if la[0].startswith("Aoi") else 1
    run = om.fight(pair, 0, seconds=45)
    json.dump(run["history"], open(os.path.join(out, "history.json"), "w"))
    # 100 ms round trip is a few steps each way, and a lost report waits for the next one
    report["faulty"] = om.check_match(run, first, max_lag=30, countdown_apart=10)
    report["faulty"]["seconds"] = round(time.monotonic() - started, 1)

    # Both ask for a rematch: a fresh matchmaking brings them together again.
    sa, sb = pair.until(lambda x, y: "battle_bt_rematch" in om.frames_shown(x) and
                        "battle_bt_rematch" in om.frames_shown(y), 15, "the result buttons")
    pair.step(("tap %d %d" % button(sa, "battle_bt_rematch"),), ("tap %d %d" % button(sb, "battle_bt_rematch"),))
    pair.until(lambda x, y: om.waiting(x) or om.waiting(y), 10, "the rematch")
    sa, sb = om.meet(pair, 30)
    pair.until(lambda x, y: om.timer(x) is not None and om.timer(x) <= 28 and om.timer(y) is not None and
               om.timer(y) <= 28, 20, "two seconds of the second match")

    # The relay dies mid-match. Both games go on answering and their rounds keep running; one
    # gives up at once, the other once its link has noticed (3 s without the relay).
    relay.kill()
    killed = time.monotonic()
    ta, tb = om.timer(sa), om.timer(sb)
    pair.step(("tap %d %d" % button(sa, "battle_bt_giveup"),))
    sa, sb = pair.until(lambda x, y: screen(x) == "BattleTitleLayer", 15, "giving up with the relay gone")
    report["giveup_at_once_seconds"] = round(time.monotonic() - killed, 1)
    while time.monotonic() < killed + 4:
        sa, sb = pair.step()
    assert screen(sb) == "BattleModeVS" and om.timer(sb) is not None and om.timer(sb) < tb, (screen(sb), om.timer(sb), tb)
    t0 = time.monotonic()
    pair.step((), ("tap %d %d" % button(sb, "battle_bt_giveup"),))
    sa, sb = pair.until(lambda x, y: screen(y) == "BattleTitleLayer", 5, "giving up after the link ended")
    report["giveup_later_seconds"] = round(time.monotonic() - t0, 1)

    # Both play again: a computer match each; then the first tries online with no relay.
    pair.step(("tap %d %d" % button(sa, "battle_bt_single"),), ("tap %d %d" % button(sb, "battle_bt_single"),))
    sa, sb = pair.until(lambda x, y: om.attack_buttons(x) and om.attack_buttons(y) and om.timer(x) is not None and
                        om.timer(x) <= 29 and om.timer(y) is not None and om.timer(y) <= 29, 15, "the computer matches")
    pair.step(("tap %d %d" % om.attack_buttons(sa)["punch"],), ("tap %d %d" % om.attack_buttons(sb)["kick"],))
    pair.step(("tap %d %d" % button(sa, "battle_bt_giveup"),))
    sa, sb = pair.until(lambda x, y: screen(x) == "BattleTitleLayer", 10, "leaving the computer match")
    pair.step(("tap %d %d" % button(sa, "battle_bt_vs"),))
    t0 = time.monotonic()
    sa, sb = pair.until(lambda x, y: om.wait_text(x) == om.FAILED, 15, "the connection failure")
    report["no_relay_failed_seconds"] = round(time.monotonic() - t0, 1)
    pair.step(("tap %d %d" % button(sa, "battle_bt_giveup"),))
    pair.until(lambda x, y: screen(x) == "BattleTitleLayer", 5, "giving up without a relay")
    for g in (a, b):
        g.quit()
finally:
    relay.stop()
report["seconds"] = round(time.monotonic() - started, 1)
print(json.dumps(report, sort_keys=True))
PY
status=$?
echo "online through faults: $(cat "$out/report.json")"
echo "relay log:"; grep -v " front: \| room host " "$out/relay.log" | tail -4 | sed 's/^/  /'
exit $status
