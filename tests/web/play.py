# The page in headless chromium, played by touches as a person would: the tutorial to a fighter's first result, a reload, a second tab, the battle.
#
#   play.py PAGE_DIR OUT_DIR
# Screenshots land in OUT_DIR (title.png, fight.png, result.png, battle.png, refused.png) and the
# figures in OUT_DIR/figures.json. Touches are real touch events (DevTools' Input domain) at the
# canvas pixels the game reports for its design points.
import gzip
import json
import os
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "e2e", "lib"))
page_dir, out = sys.argv[1], sys.argv[2]
os.makedirs(out, exist_ok=True)
from browser import Browser, Server  # noqa: E402
from pindolgame import P, W, H, button, centre, items, mode, nodes, objects, screen  # noqa: E402

figures = {}


def fail(why):
    print("web.play: FAIL: " + why, file=sys.stderr)
    sys.exit(1)


def check(cond, why):
    if not cond:
        fail(why)


class Page:
    """The game in one tab: its scene and store, and touches at design points."""

    def __init__(self, tab):
        self.tab = tab

    def scene(self):
        return json.loads(self.tab.eval("Module.ccall('pindol_scene', 'string')"))["scene"]

    def store(self):
        return json.loads(self.tab.eval("Module.ccall('pindol_store', 'string')"))["store"]

    def at(self, x, y):
        return json.loads(self.tab.eval("Module.ccall('pindol_design_to_canvas', 'string', ['number', 'number'], [%f, %f])" % (x, y)))

    def until(self, check_scene, seconds, poll=0.1):
        deadline = time.time() + seconds
        while time.time() < deadline:
            s = self.scene()
            if check_scene(s):
                return s
            time.sleep(poll)
        return None

    def on(self, name, seconds=10):
        s = self.until(lambda s: screen(s) == name, seconds)
        check(s is not None, "%s did not come (still on %s)" % (name, screen(self.scene())))
        return s

    def tap(self, point, then=0.6):
        x, y = self.at(*point)
        self.tab.touch("touchStart", [(x, y, 1)])
        time.sleep(0.08)
        self.tab.touch("touchEnd", [])
        time.sleep(then)

    def button(self, frame, seconds=10):
        """The centre of the control showing `frame`, once it is shown."""
        def has(s):
            try:
                return button(s, frame)
            except AssertionError:
                return None
        s = self.until(has, seconds)
        check(s is not None, "no %s button on %s" % (frame, screen(self.scene())))
        return button(s, frame)

    def hold_until_gone(self, obj, seconds=6):
        x, y = self.at(*centre(obj))
        self.tab.touch("touchStart", [(x, y, 1)])
        gone = self.until(lambda s: not [o for o in objects(s) if o["frame"] == obj["frame"]], seconds, 0.05)
        self.tab.touch("touchEnd", [])
        check(gone is not None, "%s did not break under a held finger" % obj["frame"])

    def ready(self, seconds=30):
        return self.tab.wait_for("window.Module && Module.pindolRunning === true", seconds)

    def synced(self, seconds=10):
        return self.tab.wait_for("!Module.pindolSavePending() && Module.pindolSyncs > 0", seconds)

    def shot(self, name):
        self.tab.screenshot(os.path.join(out, name))

    def frame_times(self, seconds):
        """The game's own work per animation frame (ms) and the frames' spacing, over `seconds`."""
        self.tab.eval("Module.ccall('pindol_frame_work', 'string'); window.__at = []; window.__stop = false;"
                      "(function next(t) { window.__at.push(t); if (!window.__stop) requestAnimationFrame(next); })"
                      "(performance.now());")
        time.sleep(seconds)
        at = self.tab.eval("window.__stop = true; window.__at")
        work = json.loads(self.tab.eval("Module.ccall('pindol_frame_work', 'string')"))
        gaps = [b - a for a, b in zip(at, at[1:])]
        pct = lambda v, p: round(sorted(v)[min(len(v) - 1, int(len(v) * p))], 2) if v else None
        mean = lambda v: round(sum(v) / len(v), 2) if v else None
        return {"frames": len(work), "work_mean_ms": mean(work), "work_p95_ms": pct(work, 0.95),
                "work_max_ms": round(max(work), 2) if work else None, "animation_frames": len(at),
                "interval_mean_ms": mean(gaps), "interval_p95_ms": pct(gaps, 0.95)}


def renderer_peak_kb(browser):
    """The largest peak resident size among our chromium's renderer processes (the page's)."""
    parent, renderers = {}, []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            stat = open("/proc/%s/stat" % pid).read()
            parent[int(pid)] = int(stat.rsplit(")", 1)[1].split()[1])
            if b"--type=renderer" in open("/proc/%s/cmdline" % pid, "rb").read():
                renderers.append(int(pid))
        except (OSError, ValueError, IndexError):
            pass
    peak = 0
    for pid in renderers:
        p = pid
        while p > 1 and p != browser.proc.pid:
            p = parent.get(p, 0)
        if p != browser.proc.pid:
            continue
        try:
            for line in open("/proc/%d/status" % pid):
                if line.startswith("VmHWM:"):
                    peak = max(peak, int(line.split()[1]))
        except OSError:
            pass
    return peak


# The download: what the page needs, as a compressing server would send it.
sizes = {}
for f in sorted(os.listdir(page_dir)):
    data = open(os.path.join(page_dir, f), "rb").read()
    sizes[f] = {"bytes": len(data), "gzip": len(gzip.compress(data, 9))}
figures["download_bytes"] = sum(s["bytes"] for s in sizes.values())
figures["download_gzip_bytes"] = sum(s["gzip"] for s in sizes.values())
figures["files"] = sizes

server = Server(page_dir)
browser = Browser()
try:
    tab = browser.new_tab("about:blank")
    # A phone held sideways: 844 by 390 CSS pixels at three device pixels each, touch only.
    phone = dict(width=844, height=390, deviceScaleFactor=3, mobile=True)
    tab.call("Emulation.setDeviceMetricsOverride", **phone)
    tab.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    game = Page(tab)
    tab.navigate(server.url("index.html?relay=off"))
    check(game.ready(), "the game did not start: %s" % tab.console())
    # 1. The intro gives way to the title world; the start is timed from the navigation.
    title = game.until(lambda s: any(n["class"] == "TitleLayer2" for n in nodes(s)), 15, 0.02)
    check(title is not None, "the intro did not give way to the title world")
    figures["start_to_title_ms"] = round(tab.eval("performance.now()"))
    figures["start_to_game_ms"] = round(tab.eval("Module.pindolStartedAt"))
    title = game.on("TitleLayer2")
    check(tab.eval("!document.getElementById('start').hidden"), "no tap to start")
    # The tap to start: the overlay goes and the game's touches reach the canvas from then on.
    tab.touch("touchStart", [(400, 200, 1)])
    tab.touch("touchEnd", [])
    check(tab.wait_for("document.getElementById('start').hidden", 3), "the tap to start stayed")
    time.sleep(1.5)
    figures["title_frames"] = game.frame_times(3)
    game.shot("title.png")

    # 2. The tutorial tree, then the rock, held until they break.
    s = game.until(lambda s: objects(s), 10)
    check(s is not None, "no tutorial tree on the title world")
    time.sleep(1)
    tree, = objects(game.scene())
    game.hold_until_gone(tree)
    rock = game.until(lambda s: [o for o in objects(s) if o["frame"].startswith("object_rock")], 5)
    check(rock is not None, "no rock after the tree")
    time.sleep(1)
    rock, = objects(game.scene())
    game.hold_until_gone(rock)
    time.sleep(0.5)
    check(mode(game.store()) == 1, "breaking the rock did not end the first step")

    # 3. The workshop builds the first fighter.
    time.sleep(1)
    game.tap(game.button("icon_hp"), 1.5)
    shop = game.on("PowerupLayer2")
    game.tap(button(shop, "bt_make"), 1.0)
    popup = game.scene()
    build = next(centre(n) for n in nodes(popup) if n["class"] == "QSControlButton" and
                 any(m["class"] == "LabelCoin" for m in nodes(n)) and n["y"] < 320)
    game.tap(build, 2.5)
    game.on("FighterGetLayer")
    built = game.store()
    check(built[P + "FighterModel.fighter00.flagBuild"], "fighter 0 was not built")
    game.tap(game.button("logo_ok"), 1.5)
    game.on("PowerupLayer2")
    game.tap(game.button("icon_back"), 2.5)
    title = game.on("TitleLayer2")

    # 4. The idle fighter leads through the how-to to a fight against a rival.
    fighter = game.until(lambda s: [o for o in objects(s) if o["frame"] == "object_fighter0"], 5)
    check(fighter is not None, "no idle fighter on the title world")
    time.sleep(1)
    fighter = [o for o in objects(game.scene()) if o["frame"] == "object_fighter0"][0]
    game.tap(centre(fighter), 1.5)
    game.on("HowToLayer2")
    shown = game.until(lambda s: any(n.get("frame") == "tutorial_arrow" for n in nodes(s)), 40, 0.25)
    check(shown is not None, "the how-to never showed its arrow")
    game.tap((W // 2, H // 2), 2.0)
    game.on("PlayLayer2", 5)
    time.sleep(2)
    # Two fingers at once: the pad's right zone and the A key, held together, then let go.
    pad = game.at(231, 154)
    key = game.at(W - 90, 60)
    tab.touch("touchStart", [(pad[0], pad[1], 1)])
    tab.touch("touchStart", [(pad[0], pad[1], 1), (key[0], key[1], 2)])
    time.sleep(0.6)
    tab.touch("touchMove", [(pad[0] + 2, pad[1], 1), (key[0], key[1], 2)])
    time.sleep(0.4)
    tab.touch("touchEnd", [])
    game.shot("fight.png")
    figures["fight_frames"] = game.frame_times(3)
    result = game.until(lambda s: screen(s) == "ResultLayer2", 240, 1)
    check(result is not None, "the fight did not reach its result")
    time.sleep(8)
    game.shot("result.png")
    paid = game.store()
    check(mode(paid) == 3 and paid[P + "Game2.playCount"] == 1, "the result was not paid out: mode %s" % mode(paid))

    # 5. Reload: everything acknowledged is still there.
    check(game.synced(), "the save was not written to IndexedDB")
    tab.eval("window.__before_reload = true")
    tab.reload()
    check(tab.wait_for("!window.__before_reload && window.Module && Module.pindolRunning === true", 30),
          "the game did not start again after a reload")
    game.until(lambda s: screen(s) == "TitleLayer2", 15)
    again = game.store()
    for key_name in (P + "FighterModel.fighter00.flagBuild", P + "Game2.playCount", P + "Game2.tutorialMode"):
        check(again.get(key_name) == paid.get(key_name), "%s after the reload: %s, before: %s"
              % (key_name, again.get(key_name), paid.get(key_name)))
    check(items(again) == items(paid), "the materials changed over the reload")

    # 6. A second tab on the same save is refused with a message, and starts no game.
    other = browser.new_tab("about:blank")
    other.call("Emulation.setDeviceMetricsOverride", **phone)
    other.navigate(server.url("index.html?relay=off"))
    refused = other.wait_for("window.PindolPage && PindolPage.wasRefused", 15)
    check(refused, "a second tab was not refused")
    check(not other.eval("!!(window.Module && Module.pindolRunning)"), "the refused tab runs a game")
    msg = other.eval("document.getElementById('message-text').textContent")
    check("another tab" in msg or "別のタブ" in msg, "the refusal says: " + msg)
    other.call("Page.bringToFront")
    other.screenshot(os.path.join(out, "refused.png"))
    browser.close_tab(other)
    tab.call("Page.bringToFront")

    # 7. The battle: the VS button says online play needs the desktop game; a computer match plays.
    game.tap((W // 2, H // 2), 0.5)  # the tap to start, again after the reload
    game.tap(game.button("battle_bt_battle"), 2.0)
    bt = game.on("BattleTitleLayer")
    game.tap(button(bt, "battle_bt_vs"), 1.0)
    told = [n.get("text", "") for n in nodes(game.scene()) if "desktop" in n.get("text", "") or "デスクトップ" in n.get("text", "")]
    check(told, "the VS button did not say that online play needs the desktop game")
    game.tap((W // 2, H // 2 - 120), 1.0)  # closes the popup (outside its buttons)
    bt = game.scene()
    game.tap(button(bt, "battle_bt_single"), 3.0)
    check(screen(game.scene()) != "BattleTitleLayer", "the computer battle did not start")
    time.sleep(2)
    game.shot("battle.png")
    figures["battle_frames"] = game.frame_times(3)
    # The same battle at one device pixel per CSS pixel (1136 x 640), as on a desktop window.
    tab.call("Emulation.setDeviceMetricsOverride", width=1136, height=640, deviceScaleFactor=1, mobile=False)
    time.sleep(1)
    # The canvas follows the window: the design canvas, letterboxed, now fills 1136 x 640 on one axis.
    root = game.scene()
    (x0, y0), (x1, y1) = game.at(0, 0), game.at(root["w"], root["h"])
    filled = abs((x1 - x0) - 1136) < 2 or abs((y0 - y1) - 640) < 2
    inside = -1 < x0 <= x1 < 1137 and -1 < y1 <= y0 < 641
    check(filled and inside, "the canvas did not follow the window: %s" % [(x0, y0), (x1, y1)])
    figures["battle_frames_1x"] = game.frame_times(3)
    figures["page_peak_rss_kb"] = renderer_peak_kb(browser)
    figures["wasm_memory_bytes"] = tab.eval("wasmMemory.buffer.byteLength")
    errors = [l for l in tab.console() if "error" in l.lower()]
    check(not errors, "the page logged errors: %s" % errors[:3])
finally:
    browser.stop()
    server.stop()

with open(os.path.join(out, "figures.json"), "w") as f:
    json.dump(figures, f, indent=1)
print("web.play: ok " + json.dumps({k: v for k, v in figures.items() if k != "files"}))
