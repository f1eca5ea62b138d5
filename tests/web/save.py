# The save in the browser's storage when its store is damaged: moved aside (kept, never deleted) and a fresh game started, and the move itself saved.
#
#   save.py PAGE_DIR
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, Server  # noqa: E402

RUNNING = "window.Module && Module.pindolRunning === true"


def fail(why):
    print("web.save: FAIL: " + why, file=sys.stderr)
    sys.exit(1)


def files(tab):
    return sorted(tab.eval("FS.readdir('/save').filter(function (n) { return n[0] !== '.'; })"))


server = Server(sys.argv[1])
browser = Browser()
try:
    url = server.url("index.html")
    tab = browser.new_tab(url)
    if not tab.wait_for(RUNNING, 30):
        fail("the game did not start")
    time.sleep(3)
    if "store.sqlite3" not in files(tab):
        fail("no store in the page's save: %s" % files(tab))
    # Something else wrote over the store in the browser's storage (the page keeps running).
    tab.eval("FS.writeFile('/save/store.sqlite3', 'this is not a database, only text that looks long enough '.repeat(200));"
             "try { FS.unlink('/save/store.sqlite3-wal'); } catch (e) {}; Module.pindolSyncSave(true)")
    if not tab.wait_for("!Module.pindolSavePending()", 10):
        fail("the damaged store was not written to the browser's storage")
    browser.close_tab(tab)
    time.sleep(1)

    again = browser.new_tab(url)
    if not again.wait_for(RUNNING, 30):
        fail("the game did not start on a damaged store")
    time.sleep(3)
    kept = [f for f in files(again) if f.startswith("store.sqlite3.damaged-")]
    if not kept:
        fail("the damaged store was not moved aside: %s" % files(again))
    if "not a database" not in again.eval("FS.readFile('/save/%s', {encoding: 'utf8'})" % sorted(kept)[0]):
        fail("what was moved aside is not the damaged store")
    if not again.wait_for("!Module.pindolSavePending()", 10):
        fail("the page did not save after moving the store aside")
    browser.close_tab(again)
    time.sleep(1)

    # The move and the fresh store were saved too: a third page finds both, and nothing moved again.
    third = browser.new_tab(url)
    if not third.wait_for(RUNNING, 30):
        fail("the game did not start a third time")
    time.sleep(2)
    now = files(third)
    if [f for f in now if f.startswith("store.sqlite3.damaged-")] != kept or "store.sqlite3" not in now:
        fail("after the move aside the save holds %s (moved aside before: %s)" % (now, kept))
finally:
    browser.stop()
    server.stop()
print("web.save: ok")
