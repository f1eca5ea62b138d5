# The online battle for the end-to-end scripts: pindol-relay as a child, two headless games paced on real time, and reading the arena.
#
# The games run on a virtual clock but talk over a real network, so they are stepped in turns:
# a couple of frames to each, then a short real pause, and every step ends with both answering
# (so neither runs ahead of the other). A step is STEP_FRAMES frames of each game's clock.
import os, re, signal, subprocess, sys, time
from pindolgame import Game, nodes, all_nodes, centre, button, screen, P, W

WAITING = "Looking for an opponent..."
LEFT = "Your opponent left the match."
LOST = "The connection was lost. The match could not be finished."
CONNECTING = "Connecting..."
FAILED = "Could not reach the online battle service."
RESULTS = ("battle_logo_win", "battle_logo_lose", "battle_logo_draw")


def exit_on_term():
    """A SIGTERM (a `timeout` running out) ends the script as an error does, so its `finally`
    stops the relay; the games end by themselves when their pipes close."""
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(124))


class Relay:
    """pindol-relay on a free port of `host`, logging to out/`name`.log, with more options in
    `args`; `prefix` runs it elsewhere (as `ip netns exec NS`). address is "HOST:PORT" as the
    relay reports it."""

    def __init__(self, relay_bin, out, host="127.0.0.1", prefix=(), name="relay", args=(), port=0):
        """port 0 takes a free one; another is that of an earlier relay, started again."""
        self.log = os.path.join(out, name + ".log")
        self.p = subprocess.Popen([*prefix, relay_bin, "--listen", "%s:%d" % (host, port), "--summary", "2", *args],
                                  stdout=open(self.log, "w"), stderr=subprocess.STDOUT)
        self.address = None
        for _ in range(200):
            m = re.search(r"listening on ([0-9.]+:[0-9]+), room hosts", open(self.log).read())
            if m:
                self.address = m.group(1)
                return
            assert self.p.poll() is None, "the relay stopped: %s" % open(self.log).read()
            time.sleep(0.05)
        raise AssertionError("the relay never said where it listens: %s" % open(self.log).read())

    def kill(self):
        """Gone at once, as a crash or a pulled cable leaves it: nobody is told."""
        self.p.send_signal(signal.SIGKILL)
        self.p.wait(timeout=10)

    def stop(self):
        if self.p.poll() is None:
            self.p.terminate()
            try:
                self.p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.kill()


def texts(scene):
    return [n.get("text", "") for n in nodes(scene) if "text" in n]


def frames_shown(scene):
    return [n["frame"] for n in nodes(scene) if "frame" in n]


def item(scene, frame):
    """The centre of the menu item that shows the frame (the waiting game's buttons)."""
    for n in nodes(scene):
        if n["class"] == "eng::MenuItemSprite" and any(m.get("frame") == frame for m in nodes(n)):
            return centre(n)
    raise AssertionError("no item with %s on %s" % (frame, screen(scene)))


def arena(scene):
    """The online arena's layer, or None on another screen."""
    return next((n for n in scene["children"] if n["class"] == "BattleModeVS"), None)


def waiting(scene):
    """The waiting game's layer while it covers the arena, else None."""
    a = arena(scene)
    return next((n for n in all_nodes(a) if n["class"] == "BattleWaitGame0" and n["visible"]), None) if a else None


def wait_text(scene):
    """The waiting game's status text (it blinks: read whether shown or not)."""
    w = waiting(scene)
    return next((n["text"] for n in all_nodes(w) if n["class"] == "eng::LabelTTF"), None) if w else None


def gauges(scene):
    """The two HP gauges' widths (fighter 1, fighter 2), in points; the gauge is 320 when full."""
    yellow = [n for n in nodes(scene) if n["class"] == "eng::LayerColor" and n["color"] == [255, 255, 0] and n["h"] == 30]
    assert len(yellow) == 2, yellow
    yellow.sort(key=lambda n: n["x"])
    return tuple(round(n["w"]) for n in yellow)


def name_labels(scene):
    """The two fighters' name labels (fighter 1 on the left, fighter 2 on the right)."""
    labels = [n for n in nodes(scene) if n["class"] == "eng::LabelTTF" and n["y"] > 590 and "(" in n.get("text", "")]
    labels.sort(key=lambda n: n["x"])
    return tuple(n["text"] for n in labels)


def attack_buttons(scene):
    """The shown punch and kick buttons: {'punch': point, 'kick': point} of the local side."""
    out = {}
    for n in nodes(scene):
        if n["class"] == "eng::MenuItemSprite" and n["tag"] in (0, 1, 2, 3):
            out["punch" if n["tag"] in (1, 3) else "kick"] = centre(n)
    return out


def timer(scene):
    """The round's timer as shown (seconds left), or None."""
    t = [n["text"] for n in nodes(scene) if n["class"] == "eng::LabelAtlas" and n["y"] > 540 and n.get("text", "").isdigit()]
    return int(t[0]) if t else None


def result(scene):
    found = [f for f in frames_shown(scene) if f in RESULTS]
    return found[0] if found else None


def counting(scene):
    """Which countdown sprite shows: 'round', 'fight' or None."""
    f = frames_shown(scene)
    return "round" if "battle_round1" in f else "fight" if "battle_fight" in f else None


class Pair:
    """Two games stepped in turns. pause is the real time between steps, in seconds."""
    STEP_FRAMES = 2

    def __init__(self, a, b, pause=0.005):
        self.games, self.pause, self.steps = (a, b), pause, 0

    def step(self, a_cmds=(), b_cmds=()):
        """One step: optional commands (which may advance a game), then the rest of the step's
        frames; both answer with their scene. Returns (scene a, scene b)."""
        for g, cmds in zip(self.games, (a_cmds, b_cmds)):
            before = g.frames
            g.do(*cmds)
            left = self.STEP_FRAMES - (g.frames - before)
            if left > 0:
                g.do("frames %d" % left)
        scenes = tuple(g.scene() for g in self.games)
        self.steps += 1
        time.sleep(self.pause)
        return scenes

    def until(self, check, seconds, what):
        """Steps until check(scene a, scene b) holds, for at most `seconds` of real time."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            sa, sb = self.step()
            if check(sa, sb):
                return sa, sb
        raise AssertionError("%s did not happen in %g s; screens %s / %s, texts %s / %s" % (
            what, seconds, screen(sa), screen(sb), texts(sa), texts(sb)))


def pace(g, seconds, pause=0.005, frames=2):
    """One game alone for `seconds` of its clock, in small steps with real pauses between
    them (as it waits for a match, its link keeps up). Returns the last scene."""
    for _ in range(max(1, round(seconds * 60 / frames))):
        g.do("frames %d" % frames)
        scene = g.scene()
        time.sleep(pause)
    return scene


def name_game(g, name):
    """From the battle title: the name button, the text input, OK; back on the battle title."""
    bt = g.until(lambda s: screen(s) == "BattleTitleLayer", 10)
    assert bt, "no battle title: %s" % screen(g.scene())
    g.do("wait 1")
    bt = g.scene()
    name_button = next(n for n in nodes(bt) if n["class"] == "QSControlButton" and
                       any(m.get("text", "").startswith("Name:") for m in nodes(n)))
    g.tap(centre(name_button), "wait 1.5")
    inp = g.until(lambda s: screen(s) == "InputLayer", 4)
    assert inp, "no name input: %s" % screen(g.scene())
    box = next(n for n in nodes(inp) if n["class"] == "eng::EditBox")
    g.tap(centre(box), "wait 0.2")
    g.do("text " + name, "enter", "wait 0.2")
    g.tap(button(g.scene(), "logo_ok"), "wait 2")
    bt = g.until(lambda s: screen(s) == "BattleTitleLayer", 4)
    assert bt and "Name: " + name in texts(bt), texts(bt) if bt else screen(g.scene())
    return bt


def new_game(name, seed, relay_address, save, prefix=()):
    return Game(name, 1800000000, seed, "--lang", "en", "--start", "battle", "--relay", relay_address,
                save=save, prefix=prefix)


def meet(pair, seconds=20):
    """Both games past matchmaking and the name handshake: the waiting games gone, the arenas
    counting down. Returns the scenes."""
    return pair.until(lambda a, b: arena(a) and arena(b) and not waiting(a) and not waiting(b),
                      seconds, "the match start")


def fight(pair, attacker, seconds=50, shots=None, shot_after=60, steps=1400, keys=False):
    """Plays the match to its result: the attacker (0 or 1) taps as a steady player does, a
    punch every quarter second and a kick now and then (with keys=True it presses Z and X,
    the keyboard's punch and kick, instead of tapping); the other stands. Records both sides' gauges at every step
    while both fight. `shots` is (file a, file b): both pictures are taken at the same step,
    `shot_after` steps into the fight, between two attacks. Returns a dict with the history
    (rows of step, gauges of a, gauges of b, timer of a, timer of b),
    the steps at which each side's countdown showed "fight", and the final scenes. A match
    lasts at most about 1150 steps of the games' clocks (countdown, 30 s round, slow motion);
    it fails after `steps` steps or `seconds` of real time."""
    history, first_fight, shot_at = [], [None, None], None
    end = time.monotonic() + seconds
    scenes = pair.step()
    n, limit = 0, pair.steps + steps
    while time.monotonic() < end and pair.steps < limit:
        cmds = [(), ()]
        fighting = all(f is not None for f in first_fight)
        if fighting:
            # the frames of the fight this step covers: [f, f + STEP_FRAMES)
            f = n * pair.STEP_FRAMES
            span = range(f, f + pair.STEP_FRAMES)
            kind = "punch" if any(x % 15 == 0 for x in span) else "kick" if any(x % 50 == 25 for x in span) else None
            if shots and shot_at is None and n >= shot_after and not kind:
                shot_at = pair.steps
                cmds = [("shot " + shots[0],), ("shot " + shots[1],)]
            buttons = attack_buttons(scenes[attacker])
            if kind and keys:
                key = "a" if kind == "punch" else "b"
                cmds[attacker] += ("key %s down" % key, "frames 1", "key %s up" % key)
            elif kind and buttons:
                cmds[attacker] += ("tap %d %d" % buttons[kind],)
            n += 1
        scenes = pair.step(*cmds)
        for i, s in enumerate(scenes):
            if first_fight[i] is None and counting(s) == "fight":
                first_fight[i] = pair.steps
        if result(scenes[0]) and result(scenes[1]):
            return {"history": history, "fight_steps": first_fight, "scenes": scenes, "shot_step": shot_at}
        try:
            history.append((pair.steps, gauges(scenes[0]), gauges(scenes[1]), timer(scenes[0]), timer(scenes[1])))
        except AssertionError:
            pass  # the head-up display goes with the match's end
    raise AssertionError("the match did not end in %d steps: %s / %s" % (pair.steps - limit + steps, texts(scenes[0]),
                                                                          texts(scenes[1])))


def while_both_fight(history):
    """The rows before either side's round ended (a gauge at 0 or the timer out): after that
    each side's gauges stay as they were when its own round ended."""
    rows = []
    for row in history:
        if 0 in row[1] or 0 in row[2] or row[3] == 0 or row[4] == 0:
            break
        rows.append(row)
    return rows


def stream_lag(history, deciders):
    """For each fighter, the most steps the mirroring side's gauge lagged behind the deciding
    side's: each game decides the HP of the fighter it mirrors, and the other game shows that
    fighter's HP from its reports. deciders[i] is the side (0 or 1) that decides fighter i.
    Within a round the decided HP only falls, so a width w shown by the mirror at step k lags
    by k - (the last step at which the decider still showed w or more); a mirror below the
    decider at every earlier step counts as the whole run."""
    worst = [0, 0]
    for i in range(2):
        src, dst = deciders[i] + 1, 2 - deciders[i]
        for k, row in enumerate(history):
            shown = row[dst][i]
            lag = next((d for d in range(k + 1) if history[k - d][src][i] >= shown), len(history))
            worst[i] = max(worst[i], lag)
    return worst


def check_match(run, first, max_lag, countdown_apart):
    """Checks a match fight() played: the countdowns ended within `countdown_apart` steps of
    each other; while both fought, each mirrored gauge was at most `max_lag` steps behind the
    game that decides it; and the results agree. `first` is the fighter (0 or 1) game a plays.
    Returns what it measured, for the report."""
    report = {}
    fa, fb = run["fight_steps"]
    report["countdown_apart_steps"] = abs(fa - fb)
    assert abs(fa - fb) <= countdown_apart, "the countdowns ended %d steps apart" % abs(fa - fb)
    # each game decides the HP of the fighter it mirrors
    lag = stream_lag(while_both_fight(run["history"]), (1, 0) if first == 0 else (0, 1))
    report["gauge_lag_steps"] = lag
    assert max(lag) <= max_lag, "a gauge lagged %s steps behind the game that decides it" % lag
    last = run["history"][-1]
    report["gauges_end"] = (last[1], last[2])
    # The result: the same on both screens, win against lose or a draw on both, on the same
    # frozen gauges (the round ends on one final state both games apply). The attacker usually
    # wins, but the passive side's limbs can hurt it badly as it crashes in, so the winner is
    # not fixed.
    report["knock_out"] = 0 in last[1] and 0 in last[2]
    assert last[1] == last[2], "the final gauges differ: %s / %s" % (last[1], last[2])
    ra, rb = result(run["scenes"][0]), result(run["scenes"][1])
    report["results"] = (ra, rb)
    assert (ra, rb) in (("battle_logo_win", "battle_logo_lose"), ("battle_logo_lose", "battle_logo_win"),
                        ("battle_logo_draw", "battle_logo_draw")), "the games disagree: %s / %s" % (ra, rb)
    # and each screen's result is its own gauges' where one fighter is clearly ahead
    for r, g, own in ((ra, last[1], first), (rb, last[2], 1 - first)):
        mine, theirs = g[own], g[1 - own]
        if abs(mine - theirs) > 20:
            assert r == ("battle_logo_win" if mine > theirs else "battle_logo_lose"), (ra, rb, last)
    return report


def told(scene):
    """The words that ended the match early (LEFT or LOST), or None."""
    return next((t for t in texts(scene) if t in (LEFT, LOST)), None)


def counts(g):
    """(online wins, battles) in the game's store."""
    st = g.store()
    return st.get(P + "GameModel.winCount", 0), st.get(P + "GameModel.battleCount", 0)


def start_match(a, b, pause=0.005, seconds=20):
    """From the battle title on both: a looks for an opponent first, then b; both step until
    the fight is under way (the timer below 30). Returns (pair, scene a, scene b, fighter a
    plays: 0 left or 1 right)."""
    a.tap(button(a.scene(), "battle_bt_vs"), "frames 1")
    end = time.monotonic() + 10
    scene = a.scene()
    while wait_text(scene) != WAITING:
        assert time.monotonic() < end, "never looking for an opponent: %s" % wait_text(scene)
        scene = pace(a, 0.1, pause=pause)
    b.tap(button(b.scene(), "battle_bt_vs"), "frames 1")
    pair = Pair(a, b, pause=pause)
    sa, sb = meet(pair, seconds)
    sa, sb = pair.until(lambda x, y: timer(x) is not None and timer(x) <= 29 and timer(y) is not None and
                        timer(y) <= 29, 10, "the fight")
    side = 0 if attack_buttons(sa).get("punch", (9999, 0))[0] < W / 2 else 1
    return pair, sa, sb, side


def step_alone(g, check, seconds, what, pause=0.005):
    """Steps one game (its peer is gone) until check(scene); returns (scene, seconds taken)."""
    t0 = time.monotonic()
    while time.monotonic() < t0 + seconds:
        scene = pace(g, 2 / 60, pause=pause)
        if check(scene):
            return scene, time.monotonic() - t0
    raise AssertionError("%s did not happen in %g s: %s" % (what, seconds, texts(scene)))
