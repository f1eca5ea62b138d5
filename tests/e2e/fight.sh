#!/usr/bin/env bash
# A real fight played by fingers on the pad and keys: beat a rival, lose to the next, and get paid on the result screen.
source "$(dirname "$0")/lib/e2e.sh" "$@"

# The player reads the screen as a person would (where the keys are, where the two fighters
# stand, what the score says) and plays by touches alone: walk up on the pad, keep punching,
# answer a blue flash with a punch and a red one with a kick. After the first rival it lets go
# of everything and loses. The run is the same every time (fixed seed and clock).
play() {
    python3 - "$bin" "$out" "$1" <<'P'
import json, os, sys
sys.path.insert(0, os.environ["PINDOL_E2E_LIB"])
from pindolgame import Game, P, all_nodes as nodes, centre, out  # the shared pipe driver and helpers

tag = sys.argv[3]

class LoggedGame(Game):
    """The shared driver, writing every line it sends to moves-TAG.txt so two runs can be compared."""
    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.log = open(os.path.join(out, "moves-%s.txt" % tag), "w")

    def do(self, *lines):
        for line in lines:
            self.log.write(line + "\n")
        super().do(*lines)

game = LoggedGame("game-" + tag, 1800000000, 3, "--start", "play", save="save-" + tag)
send = game.do
ask = game.ask

def find(scene, pred):
    return [n for n in nodes(scene) if pred(n)]

def screen():
    return ask("scene")

def fighters(scene):
    found = find(scene, lambda n: n["class"].startswith("Fighter0"))
    return sorted(found, key=lambda n: n["x"])

def flash(fighter):
    # An announcing part is tinted: blue for a punch, red for a kick, green for a head-butt.
    for n in nodes(fighter):
        r, g, b = n["color"]
        if (r, g, b) != (255, 255, 255):
            if b > r and b > g: return "punch"
            if r > g and r > b: return "kick"
            if g > r and g > b: return "heading"
    return None

send("wait 5")  # the intro, then the countdown
scene = screen()
layer = find(scene, lambda n: n["class"] == "PlayLayer2")
if not layer:
    sys.exit("the play screen did not open")
key_a = centre(find(scene, lambda n: n.get("frame") == "play_key_a")[0])
key_b = centre(find(scene, lambda n: n.get("frame") == "play_key_b")[0])
right_pad = (231, 154)
send("shot start.png")

held = {}
def hold(finger, point):
    if held.get(finger) == point: return
    if finger in held: send(f"up {finger} {held[finger][0]:.0f} {held[finger][1]:.0f}")
    if point is not None:
        send(f"down {finger} {point[0]:.0f} {point[1]:.0f}")
        held[finger] = point
    else:
        held.pop(finger, None)

def score(scene):
    label = find(scene, lambda n: n["class"] == "eng::LabelTTF" and n.get("text", "").startswith("★"))
    return int(label[0]["text"].split()[-1]) if label else 0

beaten = 0
shot_taken = False
for step in range(3000):
    scene = screen()
    if find(scene, lambda n: n["class"] == "ResultLayer2"):
        break
    beaten = max(beaten, score(scene))
    pair = fighters(scene)
    if beaten == 0 and len(pair) == 2:
        player, rival = pair
        gap = rival["x"] - player["x"]
        hold(1, right_pad if gap > 40 else None)
        # Answer the flash with the same attack for a counter; else keep punching.
        hold(2, key_b if flash(rival) == "kick" else key_a)
        if not shot_taken and step > 12:
            send("shot fight.png")
            shot_taken = True
    else:
        hold(1, None)
        hold(2, None)
    send("frames 6")
else:
    sys.exit("the run did not end")

for finger in list(held):
    hold(finger, None)
if beaten < 1:
    sys.exit("no rival was beaten")
send("wait 12")  # the result's entrance: count-up, coins, bar
scene = screen()
coins = [n for n in find(scene, lambda n: n["class"] == "LabelCoin")]
points = int(find(coins[0], lambda n: n["class"] == "eng::LabelAtlas")[0]["text"]) if coins else -1
send("shot result.png")
store = ask("store")
game.quit()
print(json.dumps({"beaten": beaten, "points": points, "labels": len(coins),
                  "coin": store.get(P + "Game2.Variable.coin.value"),
                  "high": store.get(P + "Game2.Variable.highscore.value"),
                  "store": {k: v for k, v in store.items() if "Game2" in k}}))
P
}

play a > "$out/a.json" || fail "run a: $(cat "$out/a.json")"
play b > "$out/b.json" || fail "run b"
cmp -s "$out/moves-a.txt" "$out/moves-b.txt" || fail "two runs played differently"
cmp -s "$out/a.json" "$out/b.json" || fail "two runs ended differently"
python3 - "$out/a.json" <<'P' || fail "the result is not what the run earned: $(cat "$out/a.json")"
import json, sys
r = json.load(open(sys.argv[1]))
assert r["beaten"] >= 1, r
assert r["labels"] == 5, r
# Rival k pays 800 k plus 800 k divided by the attacks it took.
n = r["beaten"]
assert 400 * n * (n + 1) < r["points"] <= 800 * n * (n + 1), r
assert r["coin"] == r["points"] * 5, r
assert r["high"] == r["beaten"], r
P
for f in start fight result; do
    python3 -c "import sys; d=open('$out/$f.png','rb').read(8); sys.exit(d != b'\x89PNG\r\n\x1a\n')" || fail "$f.png is not a PNG"
done
[ -s "$out/save-a/screenshot.png" ] || fail "the last bout's capture was not saved for sharing"
echo "fight: ok ($(python3 -c 'import json,sys; r=json.load(open(sys.argv[1])); print(r["beaten"], "beaten,", r["points"], "points,", r["coin"], "coins")' "$out/a.json"))"
