#!/usr/bin/env bash
# The online battle of two headless games through a delayed, jittery, lossy link: agreement over several matches, a 2 s outage, a relay killed mid-match.
# Usage: online.sh PINDOL PINDOL_RELAY OUTPUT_DIR [MATCHES]
# The link (netns.sh): 75 ms (+-15) each way, so 150 ms round trip, and 5 % of the packets
# dropped in each direction; the games in one namespace, the relay in the other. MATCHES
# (default 3, or $PINDOL_NETFAULT_MATCHES) full matches must each end on the same final HP
# and matching logos on both screens.
set -uo pipefail
bin="$(realpath "$1")"
relay_bin="$(realpath "$2")"
out="$(realpath -m "$3")"
matches="${4:-${PINDOL_NETFAULT_MATCHES:-3}}"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/netns.sh"
rm -rf "$out"; mkdir -p "$out"
netns_up 75 15 5

# bounded: a match is about 30 s of the games' clocks, which run about as fast as the real one
limit=$((120 + 45 * matches))
PINDOL_E2E_LIB="$here/../e2e/lib" timeout -k 5 "$limit" python3 - "$bin" "$out" "$relay_bin" "$ns_c" "$ns_r" "$addr_r" "$matches" \
  >"$out/report.json" <<'PY'
import json, os, subprocess, sys, time
bin, out, relay_bin, ns_c, ns_r, addr_r, matches = sys.argv[1:8]
sys.path.insert(0, os.environ["PINDOL_E2E_LIB"])
from pindolgame import screen, button
import onlinematch as om

om.exit_on_term()
started = time.monotonic()
report = {}
relay = om.Relay(relay_bin, out, host=addr_r, prefix=("ip", "netns", "exec", ns_r))
players = ("ip", "netns", "exec", ns_c)
PAUSE = 0.015


def outage(on):
    """Every UDP packet of the players' namespace dropped, both ways (on), or carried again."""
    if on:
        rules = ("table inet outage {\n chain out { type filter hook output priority -1; meta l4proto udp drop; }\n"
                 " chain in { type filter hook input priority -1; meta l4proto udp drop; }\n}\n")
        subprocess.run(["ip", "netns", "exec", ns_c, "nft", "-f", "-"], input=rules, text=True, check=True)
    else:
        subprocess.run(["ip", "netns", "exec", ns_c, "nft", "delete", "table", "inet", "outage"], check=True)


def rematch(pair):
    sa, sb = pair.until(lambda x, y: "battle_bt_rematch" in om.frames_shown(x) and
                        "battle_bt_rematch" in om.frames_shown(y), 20, "the result buttons")
    # the 10th win brings the review request over the result, 1.2 s after the logo: answer it first
    for _ in range(45):
        sa, sb = pair.step()
    for _ in range(2):
        cmds = [("tap %d %d" % button(s, "logo_ok"),) if "logo_ok" in om.frames_shown(s) else () for s in (sa, sb)]
        if cmds == [(), ()]:
            break
        pair.step(*cmds)
        for _ in range(30):
            sa, sb = pair.step()
    pair.step(("tap %d %d" % button(sa, "battle_bt_rematch"),), ("tap %d %d" % button(sb, "battle_bt_rematch"),))
    pair.until(lambda x, y: om.waiting(x) or om.waiting(y), 10, "the rematch")
    return om.meet(pair, 30)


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
        scene = om.pace(a, 0.1, pause=PAUSE)
    b.tap(button(b.scene(), "battle_bt_vs"), "frames 1")

    # The games' clocks run about as fast as the real one, so the link's delay is felt in full.
    pair = om.Pair(a, b, pause=PAUSE)
    sa, sb = om.meet(pair, 30)
    la, lb = om.name_labels(sa), om.name_labels(sb)
    assert la == lb and sorted(la) == ["Aoi (0 wins)", "Ren (0 wins)"], (la, lb)

    # Full matches: each must end on the same gauges and matching logos on both screens.
    report["matches"] = []
    agreed = 0
    for m in range(int(matches)):
        if m:
            sa, sb = rematch(pair)
        first = 0 if om.name_labels(sa)[0].startswith("Aoi") else 1
        run = om.fight(pair, m % 2, seconds=60)
        # 150 ms round trip is several steps each way, a lost report waits for the next one, and
        # a lost start is sent again only after ENet's resend delay (a few hundred ms)
        r = om.check_match(run, first, max_lag=40, countdown_apart=30)
        agreed += 1
        report["matches"].append({k: r[k] for k in ("results", "gauges_end", "gauge_lag_steps")})
    report["agreed"] = "%d of %s" % (agreed, matches)

    # A 2 s total outage mid-match: both go on, or both end it with the words; never two wins.
    before = [om.counts(g) for g in (a, b)]
    sa, sb = rematch(pair)
    sa, sb = pair.until(lambda x, y: om.timer(x) is not None and om.timer(x) <= 27, 20, "three seconds of the match")
    outage(True)
    t0 = time.monotonic()
    while time.monotonic() < t0 + 2:
        sa, sb = pair.step()
    outage(False)
    sa, sb = pair.until(lambda x, y: (om.result(x) or om.told(x)) and (om.result(y) or om.told(y)), 60,
                        "the end of the match with the outage")
    for _ in range(30):
        sa, sb = pair.step()
    after = [om.counts(g) for g in (a, b)]
    won = [after[i][0] - before[i][0] for i in range(2)]
    assert sum(won) <= 1, "two wins after an outage: %s -> %s" % (before, after)
    endings = (om.result(sa) or om.told(sa), om.result(sb) or om.told(sb))
    ok = {("battle_logo_win", "battle_logo_lose"), ("battle_logo_lose", "battle_logo_win"),
          ("battle_logo_draw", "battle_logo_draw"), (om.LOST, om.LOST), (om.LOST, om.LEFT), (om.LEFT, om.LOST),
          # the relay heard one side through the outage and dropped the other: the one it kept
          # wins by forfeit (its opponent left), the dropped one is told its link was lost
          ("battle_logo_win", om.LOST), (om.LOST, "battle_logo_win")}
    assert endings in ok, endings
    if om.LOST in endings and "battle_logo_win" in endings:
        assert om.told(sa if endings[0] == "battle_logo_win" else sb) == om.LEFT, "a win with no word of the leaver"
    report["outage"] = {"endings": endings, "wins": won}

    # The relay dies mid-match: both are told, and nothing is counted on either side.
    sa, sb = rematch(pair)
    sa, sb = pair.until(lambda x, y: om.timer(x) is not None and om.timer(x) <= 28, 20, "two seconds of the match")
    before = [om.counts(g) for g in (a, b)]
    relay.kill()
    t0 = time.monotonic()
    sa, sb = pair.until(lambda x, y: om.told(x) and om.told(y), 8, "both told of the lost connection")
    report["relay_killed_told_seconds"] = round(time.monotonic() - t0, 1)
    assert (om.told(sa), om.told(sb)) == (om.LOST, om.LOST), (om.told(sa), om.told(sb))
    for _ in range(30):
        sa, sb = pair.step()
    assert [om.counts(g) for g in (a, b)] == before, (before, [om.counts(g) for g in (a, b)])
    pair.step(("tap %d %d" % button(sa, "battle_bt_giveup"),), ("tap %d %d" % button(sb, "battle_bt_giveup"),))
    sa, sb = pair.until(lambda x, y: screen(x) == "BattleTitleLayer" and screen(y) == "BattleTitleLayer", 10,
                        "both back on the battle title")

    # With no relay the search says so, and giving up leaves at once.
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
