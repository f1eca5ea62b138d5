#!/usr/bin/env python3
"""Writes the battle level assets/levels/pindol_battle.plhs: two jointed fighters on the stage floor.

The level is in the b2dJson layout (metres, y up) that the game's level kit reads. It is laid
out in points on the stage: x from the stage's left wall (0 to 844), y from the bottom of the
screen (the floor is at 176), and divided by the points per metre on the way out. Run it after
changing a number below:  tools/levels/pindol_battle.py > assets/levels/pindol_battle.plhs
"""
import json
import math
import sys

PTM = 32.0          # points per metre
FLOOR = 176.0       # the stage floor: the screen height 640 minus the stage height 464
STARTS = (382.0, 462.0)  # where fighter 1 and fighter 2 stand (stage points)

# Materials and motors: the fight's feel, tuned with the round simulation (bench/rounds_bench) so that
# steady attacking wins. The ballast is by far the heaviest part, low and
# round underneath, so a fighter that is pushed over rocks back up.
DENSITY = {"weight": 10.0, "body": 2.0, "head": 1.0, "arm": 0.8, "leg": 0.4}
# Gravity on each part (times the world's): the ballast pulls hard and the upper body lightly,
# so the fighter is top-heavy to hit but bottom-heavy to topple, like a roly-poly toy.
GRAVITY = {"weight": 8.0, "body": 0.25, "head": 0.25, "arm": 0.5, "leg": 0.5}
FRICTION = {"weight": 0.8, "body": 0.4, "head": 0.4, "arm": 0.3, "leg": 0.3}
BODY_ANGULAR_DAMPING = 4.0
ARM_MOTOR = (40.0, 3000.0)   # rad/s, N·m (signed by the fighter's side)
LEG_MOTOR = (30.0, 3000.0)
ARM_LIMIT = 2.4             # radians the arm swings forward from hanging down
LEG_LIMIT = 2.0
NECK_LIMIT = 0.25
WEIGHT_HOLD = 20000.0       # N·m holding the ballast square under the torso

# Part geometry in points (pictures are drawn at these sizes by the asset generator).
WEIGHT_R = 22.0             # the ballast: a half disc 44 wide, 22 high
ROLL_R = 100.0              # the radius it rocks on...
ROLL_SPAN = 45.0            # ...for this many degrees each way
ROLL_FLAT = 3.75            # the flat middle it stands on (degrees each way)
RECOVER_R = 50.0            # the wheel it gets up on when it has fallen further
WEIGHT_DAMPING = 6.0
BODY_W, BODY_H = 50.0, 80.0
BODY_BOTTOM = 46.0          # above the floor
HEAD_R = 26.0
ARM_W, ARM_H, FIST_R = 16.0, 50.0, 9.0   # the arm picture is 22 x 66
LEG_W, LEG_H, FOOT_R = 14.0, 44.0, 8.0   # the leg picture (26 x 74) is drawn 60 tall
LEG_PICTURE_H = 60.0

CAT_STAGE = 0x0001
CAT = (0x0002, 0x0004)      # each fighter's parts
GROUP = (-1, -2)            # a fighter's own parts never collide
# Fighter 1 is hurt where its torso (1) or head (2) meets fighter 2's arm (7) or leg (8);
# fighter 2's torso (5) and head (6) are hurt by fighter 1's arm (3) and leg (4).
TAGS = ({"body": 1, "head": 2, "arm": 3, "leg": 4}, {"body": 5, "head": 6, "arm": 7, "leg": 8})


import ast
import os
import re
# Tuning runs override the numbers above: PINDOL_TUNE='ARM_MOTOR = (20, 900); GRAVITY["weight"] = 3'
# Only plain values are taken (numbers, tuples, dicts), never code.
for _assign in filter(None, os.environ.get("PINDOL_TUNE", "").split(";")):
    _m = re.fullmatch(r'\s*([A-Z_]+)(?:\["(\w+)"\])?\s*=\s*(.+?)\s*', _assign)
    if not _m or _m.group(1) not in globals():
        sys.exit("PINDOL_TUNE: cannot use '%s'" % _assign)
    _value = ast.literal_eval(_m.group(3))
    if _m.group(2):
        globals()[_m.group(1)][_m.group(2)] = _value
    else:
        globals()[_m.group(1)] = _value


def m(v):
    return round(v / PTM, 6)


def vec(x, y):
    return {"x": m(x), "y": m(y)}


def verts(points):
    return {"x": [m(p[0]) for p in points], "y": [m(p[1]) for p in points]}


def props(**kw):
    out = []
    for name, value in kw.items():
        if isinstance(value, str):
            out.append({"name": name, "string": value})
        else:
            out.append({"name": name, "int": value})
    return out


def fixture(part, side, shape, limb=False):
    f = {"density": DENSITY[part], "friction": FRICTION[part], "restitution": 0.0,
         "filter-categoryBits": CAT[side],
         # Limbs only meet the other fighter, so they never drag on the floor or the walls.
         "filter-maskBits": CAT[1 - side] if limb else 0xFFFF,
         "filter-groupIndex": GROUP[side]}
    f.update(shape)
    return f


def box(w, h, cx=0.0, cy=0.0):
    return {"polygon": {"vertices": verts([(cx - w / 2, cy - h / 2), (cx + w / 2, cy - h / 2),
                                            (cx + w / 2, cy + h / 2), (cx - w / 2, cy + h / 2)])}}


def circle(r, cx=0.0, cy=0.0):
    return {"circle": {"center": vec(cx, cy) if (cx or cy) else 0, "radius": m(r)}}


def fighter(side, bodies, joints, images):
    d = 1 if side == 0 else -1
    x0 = STARTS[side]
    n = "fighter%d_" % side
    p = "%dp_" % (side + 1)
    tags = TAGS[side]
    flip = side == 1
    first = len(bodies)

    def body(name, part, x, y, fixtures, tag=0, damping=0.0):
        b = {"name": name, "type": 2, "position": vec(x, y), "angle": 0, "awake": True, "allowSleep": False,
             "angularDamping": damping, "gravityScale": GRAVITY[part], "fixture": fixtures}
        cp = props(uniqueName=name, **({"tag": tag} if tag else {}))
        b["customProperties"] = cp
        bodies.append(b)
        return len(bodies) - 1

    def picture(frame, b, order, cx=0.0, cy=0.0, height=None):
        img = {"name": frame, "file": frame + ".png", "body": b, "center": vec(cx, cy) if (cx or cy) else 0,
               "angle": 0, "flip": flip, "opacity": 1, "renderOrder": order, "aspectScale": 1}
        if height:
            img["scale"] = m(height)
        images.append(img)

    # The ballast: a half disc, flat side up, its body origin in the middle of its picture so
    # that standing puts the origin 11 points above the floor (the landing test).
    wy = FLOOR + WEIGHT_R / 2
    arc = [(WEIGHT_R * math.cos(math.radians(a)), WEIGHT_R / 2 + WEIGHT_R * math.sin(math.radians(a)))
           for a in (180, 216, 252, 288, 324, 360)]
    arc[-1] = (WEIGHT_R, WEIGHT_R / 2)
    # It rolls on the floor on a wide invisible wheel (touching only the stage), so a fighter
    # that is pushed rocks back up instead of resting on an edge; the half disc that shows is
    # what the other fighter bumps into, and carries the ballast's mass.
    # (Only the bottom of the wheel, a shallow lens, so that nothing of it reaches far from the
    # fighter: a whole wheel would dig into the walls when a fighter flies.)
    wheel = {"density": 0.0, "friction": FRICTION["weight"], "restitution": 0.0, "filter-categoryBits": CAT[side],
             "filter-maskBits": CAT_STAGE, "filter-groupIndex": GROUP[side]}
    cy = ROLL_R - WEIGHT_R / 2
    # Two polygons of six facets each, either side of a flat middle, so the fighter stands
    # straight and rocks smoothly.
    wheels = []
    for half in (-1, 1):
        angles = [half * (ROLL_FLAT + k * (ROLL_SPAN - ROLL_FLAT) / 5) for k in range(6)]
        rim = [(ROLL_R * math.sin(math.radians(a)), cy - ROLL_R * math.cos(math.radians(a))) for a in angles]
        rim.append((rim[0][0], cy - ROLL_R * math.cos(math.radians(ROLL_SPAN)) + 6))
        w = dict(wheel)
        w["polygon"] = {"vertices": verts(rim)}
        wheels.append(w)
    # Beyond the rocker's ends a smaller whole wheel takes over, so a fighter thrown on its back
    # or face rolls back onto its feet.
    recovery = dict(wheel)
    recovery.update(circle(RECOVER_R, 0, RECOVER_R - WEIGHT_R / 2))
    wheels.append(recovery)
    ballast = fixture("weight", side, {"polygon": {"vertices": verts(arc)}})
    weight = body(n + "weight", "weight", x0, wy, wheels + [ballast], 0, WEIGHT_DAMPING)
    picture(n + "weight", weight, 1)

    by = FLOOR + BODY_BOTTOM + BODY_H / 2
    torso = body(n + "body", "body", x0, by, [fixture("body", side, box(BODY_W, BODY_H))], tags["body"], BODY_ANGULAR_DAMPING)
    picture(n + "body", torso, 2)
    # The far arm and leg are pictures on the torso, behind it.
    picture(n + "leg", torso, -1, -8 * d, -BODY_H / 2 - LEG_PICTURE_H / 2 + 14, LEG_PICTURE_H)
    picture(n + "arm", torso, -1, -6 * d, BODY_H / 2 - 10 - 25)

    hy = FLOOR + BODY_BOTTOM + BODY_H + HEAD_R - 4
    head = body(n + "head", "head", x0, hy, [fixture("head", side, circle(HEAD_R))], tags["head"])
    picture(n + "head", head, 3)

    # Arm: hangs from the shoulder; its body origin is the middle of its picture.
    shoulder = (x0 + 4 * d, by + BODY_H / 2 - 10)
    ay = shoulder[1] - 25
    arm = body(n + "arm", "arm", shoulder[0], ay, [fixture("arm", side, box(ARM_W, ARM_H, 0, 4), True),
                                            fixture("arm", side, circle(FIST_R, 0, -22), True)], tags["arm"])
    picture(n + "arm", arm, 4)

    hip = (x0 + 6 * d, by - BODY_H / 2 + 6)
    ly = hip[1] - 22
    leg = body(n + "leg", "leg", hip[0], ly, [fixture("leg", side, box(LEG_W, LEG_H, 0, 2), True),
                                       fixture("leg", side, circle(FOOT_R, 0, -20), True)], tags["leg"])
    picture(n + "leg", leg, 3, 0, -0.5, LEG_PICTURE_H)

    def revolute(name, a, b, anchor, lower, upper, motor=None, motorOn=False):
        ba, bb = bodies[a]["position"], bodies[b]["position"]
        ax, ay_ = m(anchor[0]), m(anchor[1])
        j = {"type": "revolute", "name": name, "bodyA": a, "bodyB": b,
             "anchorA": {"x": round(ax - ba["x"], 6), "y": round(ay_ - ba["y"], 6)},
             "anchorB": {"x": round(ax - bb["x"], 6), "y": round(ay_ - bb["y"], 6)},
             "collideConnected": False, "refAngle": 0, "enableLimit": True,
             "lowerLimit": lower, "upperLimit": upper, "enableMotor": False, "motorSpeed": 0, "maxMotorTorque": 0,
             "customProperties": props(uniqueName=name)}
        if motor:
            j["motorSpeed"] = motor[0] * d
            j["maxMotorTorque"] = motor[1]
            j["enableMotor"] = motorOn
        joints.append(j)

    # The ballast is held square under the torso: the limit alone gives way under its pull, so a
    # motor at rest with a large torque keeps the two turning together.
    revolute(p + "weight", torso, weight, (x0, FLOOR + WEIGHT_R), 0, 0, (0.0, WEIGHT_HOLD), True)
    revolute(p + "neck", torso, head, (x0, by + BODY_H / 2), -NECK_LIMIT, NECK_LIMIT)
    if d > 0:
        revolute(p + "arm_main", torso, arm, shoulder, 0, ARM_LIMIT, ARM_MOTOR)
        revolute(p + "leg_main", torso, leg, hip, 0, LEG_LIMIT, LEG_MOTOR)
    else:
        revolute(p + "arm_main", torso, arm, shoulder, -ARM_LIMIT, 0, ARM_MOTOR)
        revolute(p + "leg_main", torso, leg, hip, -LEG_LIMIT, 0, LEG_MOTOR)
    return first


def main():
    bodies, joints, images = [], [], []
    fighter(0, bodies, joints, images)
    fighter(1, bodies, joints, images)
    level = {
        "gravity": {"x": 0, "y": -10},
        "allowSleep": False, "autoClearForces": True, "positionIterations": 3, "velocityIterations": 8,
        "stepsPerSecond": 60, "subStepping": False, "warmStarting": True, "continuousPhysics": True,
        "customProperties": [{"name": "pointsPerMeter", "float": PTM}],
        "body": bodies, "joint": joints, "image": images,
    }
    json.dump(level, sys.stdout, indent=1)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
