#!/usr/bin/env bash
# Headless runs stopped by SIGTERM, SIGINT or SIGHUP end in order and keep the visit's progress; a closed answer pipe fails the run cleanly; a second copy on one save folder is refused.
set -euo pipefail
bin="$1"; out="$2"
rm -rf "$out"; mkdir -p "$out"
fail() { echo "FAIL: $*" >&2; exit 1; }

PINDOL_E2E_LIB="$(cd "$(dirname "$0")" && pwd)/lib" python3 - "$bin" "$out" <<'PY' || fail "stopping on signals did not go as expected"
import os, signal, subprocess, sys, time
bin, out = sys.argv[1:3]
sys.path.insert(0, os.environ["PINDOL_E2E_LIB"])
from pindolgame import Game
P = "jp.quorbelstane.app.pindol."
T = 1800000000

def items(store):
    return {int(k.rsplit(".", 1)[1]): v for k, v in store.items() if k.startswith(P + "Collection.Item.num.") and v}

def err(name):
    return open(os.path.join(out, name + ".err")).read()

for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
    name = sig.name.lower()
    # The tutorial tree broken in the title world; the signal lands while the driver waits
    # for its next line, well before the materials' next timed write.
    g = Game(name, T, 5, save=name)
    g.do("wait 6", "hold 513 200 1", "frames 2")
    g.ask("scene")
    time.sleep(0.2)
    g.p.send_signal(sig)
    rc = g.p.wait(timeout=60)
    assert rc == 128 + sig, (name, rc)
    assert "stopping on signal %d" % sig in err(name), err(name)
    # The next start sees what the visit picked up.
    again = Game(name + "-again", T + 60, 5, save=name)
    got = items(again.store())
    again.quit()
    assert got.get(1, 0) >= 3 and got.get(0) == 2 and got.get(4) == 1, (name, got)
    assert not [f for f in os.listdir(os.path.join(out, name)) if "damaged" in f], name

# A long wait is cut short by the signal instead of running to its end.
g = Game("long", T, 5, save="long")
g.ask("scene")
g.do("wait 100000")
time.sleep(0.3)
g.p.send_signal(signal.SIGTERM)
assert g.p.wait(timeout=30) == 128 + signal.SIGTERM

# The reader of the answers goes away: the driver says it cannot write, no SIGPIPE death.
g = Game("pipe", T, 5, save="pipe")
g.ask("scene")
g.p.stdout.close()
g.do("store", "store")
g.p.stdin.close()
rc = g.p.wait(timeout=30)
assert rc == 1, rc
assert "cannot write the answer" in err("pipe"), err("pipe")

# A second copy on the same save folder is refused with one clear line; the first goes on.
first = Game("first", T, 5, save="shared")
first.do("wait 3")
first.ask("scene")
second = subprocess.run([bin, "--headless", "--save-dir", os.path.join(out, "shared"), "--script", "-"], input="quit\n",
                        text=True, capture_output=True, timeout=60,
                        env=dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy"))
assert second.returncode != 0, second.returncode
assert "another copy of the game is already running" in second.stderr, second.stderr
assert second.stderr.count("\n") == 1, second.stderr
assert first.store()[P + "GameModel.initialized"] is True
first.quit()
PY
echo "signals: ok"
