#!/usr/bin/env bash
# Two games on two relays that share their rooms through Redis: they meet, and their match goes on to its result while Redis stops answering for 8 s.
source "$(dirname "$0")/lib/e2e.sh" "$@"
relay="$(dirname "$bin")/server/pindol-relay"
[ -x "$relay" ] || fail "no pindol-relay beside $bin"
if [ ! -x /usr/bin/redis-server ]; then
  echo "online_redis: skipped, redis-server is not installed"
  exit 0
fi

# bounded: about 25 s here, the match on the games' paced clocks and the 8 s stall inside it
timeout -k 5 80 python3 - "$bin" "$out" "$relay" >"$out/report.json" <<'PY' || fail "status $?: $(cat "$out/report.json")"
import json, os, re, signal, socket, subprocess, sys, threading, time
bin, out, relay_bin = sys.argv[1:4]
sys.path.insert(0, os.environ["PINDOL_E2E_LIB"])
from pindolgame import button
import onlinematch as om

om.exit_on_term()
started = time.monotonic()
report = {}
s = socket.socket()
s.bind(("127.0.0.1", 0))
port = s.getsockname()[1]
s.close()
redis = subprocess.Popen(["/usr/bin/redis-server", "--port", str(port), "--bind", "127.0.0.1", "--save", "",
                          "--appendonly", "no", "--dir", out], stdout=open(os.path.join(out, "redis.log"), "w"),
                         stderr=subprocess.STDOUT)
relays = []
try:
    for _ in range(100):
        if "Ready to accept connections" in open(os.path.join(out, "redis.log")).read():
            break
        time.sleep(0.05)
    url = "redis://127.0.0.1:%d/1" % port
    relays = [om.Relay(relay_bin, out, name=n, args=("--redis", url)) for n in ("relay-1", "relay-2")]
    a = om.new_game("a", 31, relays[0].address, "save-a")
    b = om.new_game("b", 32, relays[1].address, "save-b")
    for g, name in ((a, "Aoi"), (b, "Ren")):
        om.name_game(g, name)

    # The first game waits in a room of its relay; the second, on the other relay, is matched into it.
    a.tap(button(a.scene(), "battle_bt_vs"), "frames 1")
    scene = a.until(lambda s: om.waiting(s) is not None and om.wait_text(s) == om.WAITING, 10)
    assert scene, "never looking for an opponent: %s" % om.texts(a.scene())
    b.tap(button(b.scene(), "battle_bt_vs"), "frames 1")
    pair = om.Pair(a, b)
    t0 = time.monotonic()
    sa, sb = om.meet(pair)
    report["meet_seconds"] = round(time.monotonic() - t0, 2)
    la, lb = om.name_labels(sa), om.name_labels(sb)
    assert la == lb and sorted(la) == ["Aoi (0 wins)", "Ren (0 wins)"], (la, lb)
    first = 0 if la[0].startswith("Aoi") else 1

    # Redis stops answering a second into the match, for 8 s.
    stall = {}
    def stop():
        redis.send_signal(signal.SIGSTOP)
        stall["stopped"] = time.monotonic()
    def resume():
        redis.send_signal(signal.SIGCONT)
        stall["resumed"] = time.monotonic()
    timers = [threading.Timer(1, stop), threading.Timer(9, resume)]
    for t in timers:
        t.start()
    try:
        run = om.fight(pair, 0, seconds=60)
    finally:
        for t in timers:
            t.cancel()
        if "stopped" in stall and "resumed" not in stall:
            resume()
    report.update(om.check_match(run, first, max_lag=10, countdown_apart=2))
    end = time.monotonic()
    assert "stopped" in stall and "resumed" in stall, "the match ended before the stall did: %s" % stall
    report["stall_seconds"] = round(stall["resumed"] - stall["stopped"], 1)
    report["match_after_stall_seconds"] = round(end - stall["resumed"], 1)

    # Both relays noticed, went on alone, and joined the shared directory again.
    for r in relays:
        deadline = time.monotonic() + 5
        while len(re.findall("rooms join the shared directory", open(r.log).read())) < 2:
            assert time.monotonic() < deadline, "no rejoin: %s" % open(r.log).read()
            time.sleep(0.1)
        assert "does not answer" in open(r.log).read(), open(r.log).read()
    for g in (a, b):
        g.quit()
finally:
    for r in relays:
        r.stop()
    redis.send_signal(signal.SIGCONT)
    redis.kill()
    redis.wait(timeout=10)
report["seconds"] = round(time.monotonic() - started, 1)
print(json.dumps(report, sort_keys=True))
PY
echo "online_redis: $(cat "$out/report.json")"
