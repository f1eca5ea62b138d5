# The page in a Japanese browser played with a mouse and a keyboard: Japanese drawn with the bundled face, the VS button explaining itself, Backspace as the back key.
#
#   language.py PAGE_DIR OUT_DIR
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
from pindolgame import button, nodes, screen  # noqa: E402


def fail(why):
    print("web.language: FAIL: " + why, file=sys.stderr)
    sys.exit(1)


server = Server(page_dir)
browser = Browser()
try:
    tab = browser.new_tab("about:blank")
    tab.call("Emulation.setDeviceMetricsOverride", width=1136, height=640, deviceScaleFactor=1, mobile=False)
    tab.call("Network.setUserAgentOverride", userAgent=tab.eval("navigator.userAgent"), acceptLanguage="ja-JP")
    tab.navigate(server.url("index.html?relay=off"))
    if not tab.wait_for("window.Module && Module.pindolRunning === true", 30):
        fail("the game did not start")
    if tab.eval("document.getElementById('start-text').textContent") != "タップしてスタート":
        fail("the page's tap to start is not in Japanese")
    scene = lambda: json.loads(tab.eval("Module.ccall('pindol_scene', 'string')"))["scene"]

    def tap(point, then=1.5):
        """A click of the left mouse button, which the game takes as a finger."""
        x, y = json.loads(tab.eval("Module.ccall('pindol_design_to_canvas', 'string', ['number', 'number'], [%f, %f])"
                                   % point))
        # The pointer comes over the canvas first, as a real mouse does (SDL gives the canvas the
        # mouse's focus then).
        tab.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y, button="none", buttons=0)
        for kind, buttons in (("mousePressed", 1), ("mouseReleased", 0)):
            tab.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", buttons=buttons, clickCount=1)
            time.sleep(0.08)
        time.sleep(then)

    def key(name, code):
        for kind in ("keyDown", "keyUp"):
            tab.call("Input.dispatchKeyEvent", type=kind, key=name, code=name, windowsVirtualKeyCode=code,
                     nativeVirtualKeyCode=code)
            time.sleep(0.05)
        time.sleep(1.0)

    deadline = time.time() + 15
    while screen(scene()) != "TitleLayer2" and time.time() < deadline:
        time.sleep(0.2)
    time.sleep(1)
    tap((568, 320), 0.5)  # the tap to start
    tap(button(scene(), "battle_bt_battle"))
    if screen(scene()) != "BattleTitleLayer":
        fail("the battle title did not open")
    tap(button(scene(), "battle_bt_vs"), 1.0)
    told = [n for n in nodes(scene()) if "デスクトップ版" in n.get("text", "")]
    if not told:
        fail("the VS button did not say, in Japanese, that online play needs the desktop game")
    # Drawn, not only set: a face that could not be opened leaves the label without a size.
    if not all(n["w"] > 100 and n["h"] > 20 for n in told):
        fail("the Japanese text was not drawn: %s" % [(n["w"], n["h"]) for n in told])
    tab.screenshot(os.path.join(out, "vs-ja.png"))
    # Backspace is the back key, as on the desktop (Esc is the browser's while the page is full
    # screen, which the first click asked for): it closes the popup.
    key("Backspace", 8)
    deadline = time.time() + 4
    while time.time() < deadline and [n for n in nodes(scene()) if "デスクトップ版" in n.get("text", "")]:
        time.sleep(0.2)
    if [n for n in nodes(scene()) if "デスクトップ版" in n.get("text", "")]:
        fail("Backspace did not close the popup")
finally:
    browser.stop()
    server.stop()
print("web.language: ok")
