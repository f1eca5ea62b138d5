# The game on a pipe for the end-to-end scripts: a driver class and helpers over its JSON answers.
import json, os, subprocess, sys
# The program and the output folder, as the scripts pass them; a script that only reads answers
# saved earlier may import the helpers with neither.
bin, out = (sys.argv[1:3] + [None, None])[:2]
P = "jp.quorbelstane.app.pindol."
W, H = 1136, 640
ORIGIN = ((W - 550) // 2, 5)

class Game:
    """The game on a pipe: commands go in, one JSON line comes back per printing command.
    Counts the frames it asks for, so the virtual clock is known at every step. The save lives
    in out/`save` (default "save"); the game's log goes to out/`name`.err. `prefix` runs the game
    through another command (as `ip netns exec NS`), which must exec it in its own place."""
    FRAMES = {"tap": lambda a: 2, "hold": lambda a: round(float(a[2]) * 60) + 1,
              "wait": lambda a: round(float(a[0]) * 60), "frames": lambda a: int(a[0])}

    def __init__(self, name, clock, seed, *extra, save="save", prefix=()):
        self.clock0, self.frames = clock, 0
        self.save = os.path.join(out, save)
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", TZ="UTC")
        self.p = subprocess.Popen([*prefix, bin, "--headless", "--save-dir", self.save, "--clock", str(clock), "--seed", str(seed),
                                   "--script", "-", *extra], cwd=out, env=env, text=True, stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=open(os.path.join(out, name + ".err"), "a"))

    def now(self):
        return self.clock0 + self.frames / 60

    def do(self, *lines):
        for line in lines:
            op, *args = line.split()
            self.frames += self.FRAMES.get(op, lambda a: 0)(args)
            self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def ask(self, what):
        self.do(what)
        line = self.p.stdout.readline()
        assert line, "the game stopped answering at '%s'" % what
        return json.loads(line)[what]

    def scene(self):
        return self.ask("scene")

    def store(self):
        return self.ask("store")

    def tap(self, point, then="wait 1"):
        self.do("tap %d %d" % point, then)

    def until(self, check, seconds, step=0.25):
        """Waits in small steps until check(scene) holds; the scene, or None after `seconds`."""
        for _ in range(int(seconds / step)):
            scene = self.scene()
            if check(scene):
                return scene
            self.do("wait %g" % step)
        return None

    def quit(self):
        self.do("quit")
        self.p.stdin.close()
        assert self.p.wait(timeout=60) == 0, "the game exited %d" % self.p.returncode

    def wait_exit(self):
        """Waits for a game that ends by itself (the back key on the title world)."""
        self.p.stdin.close()
        assert self.p.stdout.read() == "", "output after the game ended"
        assert self.p.wait(timeout=60) == 0, "the game exited %d" % self.p.returncode

def nodes(n):
    """The node and every node under it that is shown (itself and all its parents visible)."""
    yield n
    for c in n.get("children", []):
        if c["visible"]:
            yield from nodes(c)

def all_nodes(n):
    """The node and every node under it, shown or hidden."""
    yield n
    for c in n.get("children", []):
        yield from all_nodes(c)

def screen(scene):
    return scene["children"][0]["class"] if scene["children"] else None

def layers(scene):
    """The classes of the scene's layers, in order (one for a plain screen)."""
    return [c["class"] for c in scene["children"]]

def objects(scene, hidden=False):
    """The field's objects; with hidden=True also those hidden (as when they wait to come back)."""
    return [n for n in (all_nodes(scene) if hidden else nodes(scene)) if n["class"] == "ObjectSprite"]

def arrow(scene):
    a = [n for n in nodes(scene) if n.get("frame") == "tutorial_arrow"]
    assert len(a) <= 1, a
    return a[0] if a else None

def points_at(scene, x, y, flipped=False):
    # the arrow stands on its tip (hangs from it when flipped) and bobs down by up to 30 points
    a = arrow(scene)
    tip = a["y"] + a["h"] if flipped and a else a and a["y"]
    return a is not None and abs(a["x"] + a["w"] / 2 - x) < 1 and y - 31 <= tip <= y + 1

def centre(n):
    return round(n["x"] + n["w"] / 2), round(n["y"] + n["h"] / 2)

def button(scene, frame, within=None):
    """The centre of the touchable control that shows the frame."""
    root = scene if within is None else next(n for n in nodes(scene) if n["class"] == within)
    for n in nodes(root):
        if n["class"] in ("QSControlButton", "TapSprite") and any(m.get("frame") == frame for m in nodes(n)):
            return centre(n)
    raise AssertionError("no button with %s on %s" % (frame, screen(scene)))

def items(store):
    return {int(k.rsplit(".", 1)[1]): v for k, v in store.items() if k.startswith(P + "Collection.Item.num.")}

def mode(store):
    return store[P + "Game2.tutorialMode"]

def hold_until_broken(g, obj, frames):
    """Holds on the object; it must stand one frame short of `frames` and be gone on that frame."""
    x, y = centre(obj)
    g.do("down 0 %d %d" % (x, y), "frames %d" % (frames - 1))
    assert [o for o in objects(g.scene()) if o["frame"] == obj["frame"]], "%s broke too early" % obj["frame"]
    g.do("frames 1")
    gone = g.scene()
    g.do("up 0 %d %d" % (x, y), "frames 1")
    assert not [o for o in objects(gone) if o["frame"] == obj["frame"]], "%s did not break" % obj["frame"]

def stands_at(o, offset):
    return abs(o["x"] + o["w"] / 2 - (ORIGIN[0] + offset[0])) < 1 and abs(o["y"] - (ORIGIN[1] + offset[1])) < 1
