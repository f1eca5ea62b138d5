# A headless chromium driven through the DevTools protocol: pages, script evaluation, touches, screenshots.
import base64
import json
import os
import shutil
import socket
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket  # Debian's python3-websocket


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Server:
    """Python's http.server on a free loopback port, serving `folder`."""

    def __init__(self, folder):
        self.port = free_port()
        self.proc = subprocess.Popen(
            ["python3", "-m", "http.server", str(self.port), "--bind", "127.0.0.1"],
            cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 10
        while time.time() < deadline:
            try:
                urllib.request.urlopen(self.url(), timeout=1).read()
                return
            except OSError:
                time.sleep(0.1)
        raise RuntimeError("the page server did not start")

    def url(self, path=""):
        return "http://localhost:%d/%s" % (self.port, path)

    def stop(self):
        self.proc.terminate()
        self.proc.wait(5)


class Browser:
    """One chromium with a fresh profile; the profile (and with it the save) lives until stop()."""

    def __init__(self, binary=None, extra=()):
        self.profile = tempfile.mkdtemp(prefix="pindol-chromium-")
        binary = binary or shutil.which("chromium") or "/usr/bin/chromium"
        args = [binary, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + self.profile, "--remote-debugging-port=0",
                "--autoplay-policy=no-user-gesture-required", "--window-size=1136,640",
                # Frames keep coming in a tab the headless window does not show.
                "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                "--disable-backgrounding-occluded-windows", *extra, "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # chromium's sandbox refuses to run as root
        self.proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.time() + 30
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if time.time() > deadline or self.proc.poll() is not None:
                raise RuntimeError("chromium did not start")
            time.sleep(0.1)
        time.sleep(0.2)
        self.port = int(open(port_file).read().split()[0])

    def _json(self, path, method="GET"):
        req = urllib.request.Request("http://127.0.0.1:%d/json/%s" % (self.port, path), method=method)
        body = urllib.request.urlopen(req, timeout=10).read()
        try:
            return json.loads(body)
        except ValueError:
            return body.decode(errors="replace")  # /json/close answers in words

    def new_tab(self, url):
        target = self._json("new?" + url, method="PUT")
        return Tab(target["webSocketDebuggerUrl"], target["id"], self)

    def close_tab(self, tab):
        tab.close()
        self._json("close/" + tab.id)

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        shutil.rmtree(self.profile, ignore_errors=True)


class Tab:
    def __init__(self, ws_url, target_id, browser):
        self.id = target_id
        self.ws = websocket.create_connection(ws_url, timeout=60, suppress_origin=True)
        self.next_id = 0
        self.lock = threading.Lock()
        self.events = []
        self.call("Runtime.enable")
        self.call("Page.enable")

    def call(self, method, **params):
        with self.lock:
            self.next_id += 1
            mid = self.next_id
            self.ws.send(json.dumps({"id": mid, "method": method, "params": params}))
            while True:
                raw = self.ws.recv()
                if not raw:
                    raise RuntimeError("the page's DevTools connection closed during %s (events: %s)"
                                       % (method, json.dumps(self.events[-5:])[:800]))
                msg = json.loads(raw)
                if msg.get("id") == mid:
                    if "error" in msg:
                        raise RuntimeError("%s: %s" % (method, msg["error"]))
                    return msg.get("result", {})
                self.events.append(msg)

    def eval(self, expression, await_promise=False):
        r = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=await_promise)
        if "exceptionDetails" in r:
            raise RuntimeError("page script failed: %s" % json.dumps(r["exceptionDetails"])[:600])
        return r["result"].get("value")

    def wait_for(self, expression, timeout, poll=0.1):
        deadline = time.time() + timeout
        while time.time() < deadline:
            v = self.eval(expression)
            if v:
                return v
            time.sleep(poll)
        return None

    def console(self):
        """The page's console lines since the last call."""
        lines = []
        rest = []
        for e in self.events:
            if e.get("method") == "Runtime.consoleAPICalled":
                lines.append(" ".join(str(a.get("value", a.get("description", ""))) for a in e["params"]["args"]))
            else:
                rest.append(e)
        self.events = rest
        return lines

    def navigate(self, url):
        self.call("Page.navigate", url=url)

    def reload(self):
        self.call("Page.reload", ignoreCache=False)

    def touch(self, kind, points):
        """kind: touchStart, touchMove, touchEnd; points: [(x, y, id)] in CSS pixels."""
        self.call("Input.dispatchTouchEvent", type=kind,
                  touchPoints=[{"x": x, "y": y, "id": i, "radiusX": 1, "radiusY": 1, "force": 1} for x, y, i in points])

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        try:
            self.ws.close()
        except Exception:
            pass
