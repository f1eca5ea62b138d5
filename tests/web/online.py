# The online battle across platforms: the page in headless chromium and a headless desktop game meet through pindol-relay and fight one round.
#
#   online.py PAGE_DIR OUT_DIR PINDOL RELAY
# A real relay on loopback (its ENet front and its WebSocket front on free ports, the page's
# origin allowed); the page dials the WebSocket front (?relay=), the desktop game the ENet
# front. The browser player looks for an opponent first, the desktop player joins; the desktop
# player punches and kicks as a steady player does, the browser player kicks now and then by
# touch. Both must show the same result, each from its own side, on the same final gauges.
# Pictures of both screens at one moment of the fight (fight-page.png, fight-desktop.png) and
# at the result (result-page.png, result-desktop.png) land in OUT_DIR, the run's figures in
# OUT_DIR/report.json.
import json
import os
import re
import shutil
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "e2e", "lib"))
page_dir, out, pindol_bin, relay_bin = sys.argv[1:5]
os.makedirs(out, exist_ok=True)
import pindolgame  # noqa: E402
from browser import Browser, Server  # noqa: E402
from pindolgame import W, H, button, nodes, screen  # noqa: E402
import onlinematch as om  # noqa: E402

pindolgame.bin, pindolgame.out = pindol_bin, out
# The whole run, from the relay's start to both results; a round lasts at most about 40 s.
DEADLINE = time.monotonic() + 240
report = {}


def fail(why):
    print("web.online: FAIL: " + why, file=sys.stderr)
    sys.exit(1)


def check(cond, why):
    if not cond:
        fail(why)


def left():
    return DEADLINE - time.monotonic()


class Page:
    """The game in the tab: its scene, and touches at design points."""

    def __init__(self, tab):
        self.tab = tab

    def scene(self):
        return json.loads(self.tab.eval("Module.ccall('pindol_scene', 'string')"))["scene"]

    def at(self, x, y):
        return json.loads(self.tab.eval(
            "Module.ccall('pindol_design_to_canvas', 'string', ['number', 'number'], [%f, %f])" % (x, y)))

    def tap(self, point, then=0.0):
        x, y = self.at(*point)
        self.tab.touch("touchStart", [(x, y, 1)])
        time.sleep(0.05)
        self.tab.touch("touchEnd", [])
        time.sleep(then)


class Desktop:
    """The headless desktop game paced on real time: its virtual clock never runs ahead of the
    wall clock (the page's game runs on it), two frames a step."""

    def __init__(self, game):
        self.g = game
        self.t0 = time.monotonic()
        self.f0 = game.frames

    def step(self, *cmds):
        self.g.do(*cmds)
        if self.g.frames - self.f0 < 2 or not cmds:
            self.g.do("frames 2")
        ahead = self.t0 + (self.g.frames - self.f0) / 60 - time.monotonic()
        if ahead > 0:
            time.sleep(ahead)
        return self.g.scene()


server = Server(page_dir)
origin = server.url("").rstrip("/")
relay = om.Relay(relay_bin, out, args=("--websocket", "127.0.0.1:0", "--allow-origin", origin))
browser = None
try:
    ws = None
    for _ in range(100):
        m = re.search(r"websocket front on ([0-9.]+:[0-9]+)", open(relay.log).read())
        if m:
            ws = m.group(1)
            break
        time.sleep(0.05)
    check(ws, "the relay did not say where its WebSocket front listens: " + open(relay.log).read())
    report["relay"], report["websocket"] = relay.address, ws

    # The desktop game first names its player on the battle title (its clock is its own until paced).
    shutil.rmtree(os.path.join(out, "save-desktop"), ignore_errors=True)  # a fresh player each run
    desk = om.new_game("desktop", 21, relay.address, "save-desktop")
    om.name_game(desk, "Ren")

    browser = Browser()
    tab = browser.new_tab("about:blank")
    tab.call("Emulation.setDeviceMetricsOverride", width=844, height=390, deviceScaleFactor=2, mobile=True)
    tab.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    page = Page(tab)
    tab.navigate(server.url("index.html?relay=" + ws))
    check(tab.wait_for("window.Module && Module.pindolRunning === true", 30), "the page's game did not start: %s"
          % tab.console())
    check(tab.wait_for("!document.getElementById('start').hidden", 15), "no tap to start")
    tab.touch("touchStart", [(400, 200, 1)])
    tab.touch("touchEnd", [])
    check(tab.wait_for("document.getElementById('start').hidden", 3), "the tap to start stayed")

    # The page: the title world's battle button, the battle title, VS: the waiting game.
    def until_page(cond, seconds, what, poll=0.2):
        end = time.monotonic() + min(seconds, left())
        while time.monotonic() < end:
            s = page.scene()
            if cond(s):
                return s
            time.sleep(poll)
        fail("%s did not come on the page (on %s: %s)" % (what, screen(page.scene()), om.texts(page.scene())))

    def has_button(frame):
        def cond(s):
            try:
                return bool(button(s, frame))
            except AssertionError:
                return False
        return cond

    title = until_page(has_button("battle_bt_battle"), 20, "the title's battle button")
    time.sleep(1)  # the title's buttons come in
    page.tap(button(page.scene(), "battle_bt_battle"))
    bt = until_page(lambda s: screen(s) == "BattleTitleLayer" and has_button("battle_bt_vs")(s), 10, "the battle title")
    time.sleep(1)
    page.tap(button(page.scene(), "battle_bt_vs"))
    t_vs = time.monotonic()
    until_page(lambda s: om.wait_text(s) == om.WAITING, 15, "looking for an opponent")
    report["page_waiting_seconds"] = round(time.monotonic() - t_vs, 2)

    # The desktop player joins; from here its clock runs with the wall clock.
    d = Desktop(desk)
    sd = d.step("tap %d %d" % button(desk.scene(), "battle_bt_vs"))
    t_join = time.monotonic()
    sp = page.scene()
    while not (om.arena(sd) and not om.waiting(sd) and om.arena(sp) and not om.waiting(sp)):
        check(time.monotonic() - t_join < min(20, left()), "the two did not meet: desktop %s %s, page %s %s"
              % (screen(sd), om.texts(sd), screen(sp), om.texts(sp)))
        for _ in range(5):
            sd = d.step()
        sp = page.scene()
    report["meet_seconds"] = round(time.monotonic() - t_join, 2)
    names_desk, names_page = om.name_labels(sd), om.name_labels(sp)
    check(names_desk == names_page and sorted(names_desk) == ["Player (0 wins)", "Ren (0 wins)"],
          "the name labels differ: desktop %s, page %s" % (names_desk, names_page))
    report["names"] = names_desk
    # the side each plays: its own attack buttons are on its side of the screen
    desk_side = 0 if om.attack_buttons(sd).get("punch", (W, 0))[0] < W / 2 else 1
    page_side = 0 if om.attack_buttons(sp).get("punch", (W, 0))[0] < W / 2 else 1
    check(desk_side != page_side, "both play fighter %d" % desk_side)

    # The countdown to the fight on both.
    while not (om.timer(sd) is not None and om.timer(sd) <= 29 and om.timer(sp) is not None and om.timer(sp) <= 29):
        check(time.monotonic() - t_join < min(30, left()), "the fight did not start: desktop %s, page %s"
              % (om.texts(sd), om.texts(sp)))
        for _ in range(5):
            sd = d.step()
        sp = page.scene()

    # The round: the desktop player attacks every quarter second (a kick now and then), the
    # page's player kicks by touch about once a second; both screens pictured at once early on.
    page_kick = om.attack_buttons(sp)["kick"]
    frame, shot_taken, next_page_kick = 0, False, time.monotonic() + 1
    last = [None, None]  # each side's gauges as last shown (the head-up display goes with the result)

    def note(i, scene):
        try:
            last[i] = om.gauges(scene)
        except AssertionError:
            pass
    while True:
        check(left() > 0, "the round did not end in time: desktop %s, page %s" % (om.texts(sd), om.texts(sp)))
        cmds = []
        span = range(frame, frame + 2)
        buttons = om.attack_buttons(sd)
        kind = "punch" if any(x % 15 == 0 for x in span) else "kick" if any(x % 50 == 25 for x in span) else None
        if kind and kind in buttons:
            cmds.append("tap %d %d" % buttons[kind])
        # early (a fighter crashing in can be knocked out within two seconds), both still standing
        alive = last[0] is not None and 0 not in last[0] and last[1] is not None and 0 not in last[1]
        if not shot_taken and frame >= 30 and alive and not kind:
            cmds.append("shot fight-desktop.png")
            tab.screenshot(os.path.join(out, "fight-page.png"))
            shot_taken = True
        sd = d.step(*cmds)
        frame += 2
        if time.monotonic() >= next_page_kick:
            page.tap(page_kick)
            next_page_kick = time.monotonic() + 1
        note(0, sd)
        if frame % 6 == 0 or om.result(sd):
            sp = page.scene()
            note(1, sp)
            if om.result(sd) and om.result(sp):
                break
    report["fight_frames"] = frame
    check(shot_taken, "the round ended before both screens could be pictured with both fighters standing")

    # The results: win against lose or a draw on both, on the same frozen gauges.
    rd, rp = om.result(sd), om.result(sp)
    report["results"] = {"desktop": rd, "page": rp}
    check((rd, rp) in (("battle_logo_win", "battle_logo_lose"), ("battle_logo_lose", "battle_logo_win"),
                       ("battle_logo_draw", "battle_logo_draw")), "the games disagree: desktop %s, page %s" % (rd, rp))
    # the round ends on one final state both games apply: the gauges frozen as the result came
    gd, gp = last
    report["gauges_end"] = {"desktop": gd, "page": gp}
    check(gd == gp, "the final gauges differ: desktop %s, page %s" % (gd, gp))
    for r, side in ((rd, desk_side), (rp, page_side)):
        mine, theirs = gd[side], gd[1 - side]
        if abs(mine - theirs) > 20:
            check(r == ("battle_logo_win" if mine > theirs else "battle_logo_lose"),
                  "a result against its gauges: %s for fighter %d on %s" % (r, side, gd))
    # the result's logo and buttons come in over a couple of seconds: both pictured once still
    for _ in range(90):
        sd = d.step()
    sd = d.step("shot result-desktop.png")
    tab.screenshot(os.path.join(out, "result-page.png"))
    errors = [line for line in tab.console() if "error" in line.lower()]
    check(not errors, "the page logged errors: %s" % errors[:3])
    desk.quit()
finally:
    if browser:
        browser.stop()
    relay.stop()
    server.stop()

for f in ("fight-page.png", "fight-desktop.png", "result-page.png", "result-desktop.png"):
    check(os.path.getsize(os.path.join(out, f)) > 0, "no picture " + f)
report["seconds_left"] = round(left(), 1)
with open(os.path.join(out, "report.json"), "w") as f:
    json.dump(report, f, indent=1)
print("web.online: ok " + json.dumps(report))
