# One page on a save at a time where the browser has no Web Locks (a page served over plain http from another machine, as to a phone).
#
#   lock.py PAGE_DIR
# The page then keeps a heartbeat in localStorage: a second tab is refused while the first
# lives, and once the first has gone the save is free again.
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, Server  # noqa: E402

NO_LOCKS = "Object.defineProperty(Navigator.prototype, 'locks', {get: function () { return undefined; }});"
RUNNING = "window.Module && Module.pindolRunning === true"
REFUSED = "window.PindolPage && PindolPage.wasRefused"


def fail(why):
    print("web.lock: FAIL: " + why, file=sys.stderr)
    sys.exit(1)


def open_page(browser, url):
    tab = browser.new_tab("about:blank")
    tab.call("Page.addScriptToEvaluateOnNewDocument", source=NO_LOCKS)
    tab.navigate(url)
    return tab


server = Server(sys.argv[1])
browser = Browser()
try:
    url = server.url("index.html")
    first = open_page(browser, url)
    if not first.wait_for(RUNNING, 30):
        fail("the first page did not start without Web Locks")
    if first.eval("!!navigator.locks"):
        fail("Web Locks are still there")
    second = open_page(browser, url)
    if not second.wait_for(REFUSED, 15):
        fail("a second page was not refused while the first lives")
    if second.eval("!!(window.Module && Module.pindolRunning)"):
        fail("the refused page runs a game")
    # The first page goes away (its pagehide gives the save up); a reload of the second plays.
    browser.close_tab(first)
    time.sleep(0.5)
    second.eval("window.__before = true")
    second.reload()
    if not second.wait_for("!window.__before && " + RUNNING, 30):
        fail("the save stayed taken after the page holding it closed")
finally:
    browser.stop()
    server.stop()
print("web.lock: ok")
