# The ways an online opponent goes away, played with two headless games and pindol-relay: each scenario returns what it measured.
#
# Used by tests/e2e/online_presence.sh (each once) and by online_figures.py (each ten times for
# the timings). Every scenario starts from both games on the battle title and leaves the
# games it keeps there again.
import signal, time
from pindolgame import button, screen
import onlinematch as om


def _back_to_title(g, pause=0.005):
    """From the result screen (or the arena) back to the battle title."""
    scene = g.scene()
    if "logo_ok" in om.frames_shown(scene):  # the review request that the 10th win brings
        g.tap(button(scene, "logo_ok"), "wait 1")
        scene = g.scene()
    if screen(scene) != "BattleTitleLayer":
        g.tap(button(scene, "battle_bt_giveup"), "frames 1")
        om.step_alone(g, lambda s: screen(s) == "BattleTitleLayer", 10, "the battle title", pause)


def right_hand_keys_then_leave(a, b, shot=None):
    """The right-hand player presses Z until the left-hand fighter is hurt on both screens;
    then the left-hand player gives up: the right-hand one is told, wins, counted once."""
    before = {g: om.counts(g) for g in (a, b)}
    pair, sa, sb, side_a = om.start_match(a, b)
    right, left = (a, b) if side_a == 1 else (b, a)
    ri = 0 if right is a else 1
    t0 = time.monotonic()
    hurt = None
    while hurt is None:
        assert time.monotonic() < t0 + 20, "Z never hurt the left-hand fighter"
        cmds = [(), ()]
        cmds[ri] = ("key a down", "frames 1", "key a up")
        scenes = pair.step(*cmds)
        g = [om.gauges(s) for s in scenes]
        if g[0][0] < 320 and g[1][0] < 320:
            hurt = g
    li = 1 - ri
    cmds = [(), ()]
    cmds[li] = ("tap %d %d" % button(scenes[li], "battle_bt_giveup"),)
    pair.step(*cmds)
    t0 = time.monotonic()
    while True:
        scenes = pair.step()
        if om.told(scenes[ri]):
            seconds = time.monotonic() - t0
            break
        assert time.monotonic() < t0 + 5, "the stayer was not told: %s" % om.texts(scenes[ri])
    assert om.told(scenes[ri]) == om.LEFT, om.told(scenes[ri])
    pair.until(lambda x, y: om.result((x, y)[ri]) == "battle_logo_win" and screen((x, y)[li]) == "BattleTitleLayer",
               10, "the stayer's win")
    if shot:
        right.do("wait 1.5", "shot " + shot)
    for _ in range(30):
        pair.step()
    won = {g: om.counts(g) for g in (a, b)}
    assert won[right] == (before[right][0] + 1, before[right][1] + 1), (before[right], won[right])
    assert won[left] == (before[left][0], before[left][1] + 1), (before[left], won[left])
    _back_to_title(right)
    return {"left_gauge_after_z": hurt[0][0], "told_seconds": round(seconds, 2)}


def killed(a, b, new_b):
    """b is SIGKILLed mid-fight: a is told within the relay's 3 s and wins. Returns the report
    and the game that replaces b (new_b(), on the battle title)."""
    before = om.counts(a)
    pair, sa, sb, _ = om.start_match(a, b)
    b.p.send_signal(signal.SIGKILL)
    b.p.wait(timeout=10)
    t0 = time.monotonic()
    scene, seconds = om.step_alone(a, lambda s: om.told(s) is not None, 6, "telling the stayer")
    assert om.told(scene) == om.LEFT, om.told(scene)
    om.step_alone(a, lambda s: om.result(s) == "battle_logo_win", 10, "the stayer's win")
    assert om.counts(a) == (before[0] + 1, before[1] + 1), (before, om.counts(a))
    _back_to_title(a)
    return {"told_seconds": round(seconds, 2)}, new_b()


def relay_killed(a, b, relay, shot=None):
    """The relay is SIGKILLed mid-fight: both are told the connection was lost; nothing counts."""
    before = {g: om.counts(g) for g in (a, b)}
    pair, sa, sb, _ = om.start_match(a, b)
    relay.kill()
    t0 = time.monotonic()
    told = [None, None]
    while None in told:
        scenes = pair.step()
        for i, s in enumerate(scenes):
            if told[i] is None and om.told(s):
                assert om.told(s) == om.LOST, om.told(s)
                told[i] = round(time.monotonic() - t0, 2)
        assert time.monotonic() < t0 + 6, "not told: %s / %s" % (om.texts(scenes[0]), om.texts(scenes[1]))
    for _ in range(60):
        scenes = pair.step()
    if shot:
        a.do("shot " + shot)
    assert [om.result(s) for s in scenes] == [None, None], [om.result(s) for s in scenes]
    after = {g: om.counts(g) for g in (a, b)}
    assert after == before, (before, after)
    for g in (a, b):
        _back_to_title(g)
    return {"told_seconds": told}
