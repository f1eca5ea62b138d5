#!/usr/bin/env bash
# The online battle when a player goes away: a give-up, a killed game and a killed relay mid-match, and the right-hand player on Z.
source "$(dirname "$0")/lib/e2e.sh" "$@"
relay="$(dirname "$bin")/server/pindol-relay"
[ -x "$relay" ] || fail "no pindol-relay beside $bin"

# bounded: about 40 s here (three meetings, the relay's 3 s silence twice)
timeout -k 5 100 python3 - "$bin" "$out" "$relay" >"$out/report.json" <<'PY' || fail "status $?: $(cat "$out/report.json")"
import json, os, sys, time
bin, out, relay_bin = sys.argv[1:4]
sys.path.insert(0, os.environ["PINDOL_E2E_LIB"])
from pindolgame import screen
import onlinematch as om
import presence

om.exit_on_term()
started = time.monotonic()
report = {}
relay = om.Relay(relay_bin, out)
try:
    a = om.new_game("a", 31, relay.address, "save-a")
    b = om.new_game("b", 32, relay.address, "save-b")
    for g in (a, b):
        assert g.until(lambda s: screen(s) == "BattleTitleLayer", 10), "no battle title"
    report["keys_and_leave"] = presence.right_hand_keys_then_leave(a, b, shot="left.png")
    report["killed"], c = presence.killed(a, b, lambda: om.new_game("c", 33, relay.address, "save-c"))
    assert c.until(lambda s: screen(s) == "BattleTitleLayer", 10), "no battle title"
    report["relay_killed"] = presence.relay_killed(a, c, relay, shot="lost.png")
    for g in (a, c):
        g.quit()
finally:
    relay.stop()
report["seconds"] = round(time.monotonic() - started, 1)
print(json.dumps(report, sort_keys=True))
PY
for f in left.png lost.png; do
  [ -s "$out/$f" ] || fail "no screenshot $f"
done
echo "online presence: $(cat "$out/report.json")"
