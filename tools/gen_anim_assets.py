#!/usr/bin/env python3
"""Writes the fighter's animation data, the character models, their skeleton descriptors, the hit
boxes and the animation viewer scene. The JSON it writes is committed; run it again after editing
this file:

    python3 tools/gen_anim_assets.py            # from the repository root

Everything is authored here once so that the eight models share one skeleton layout (bone order
of the ragdoll, names the clips and the fighter code rely on) while differing in looks.
"""
import json
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
ASSETS = os.path.join(ROOT, "assets")

# Field names of the physics joints (src/platform/physics).
CONE_TWIST = {"type": "ConeTwistJoint", "swing1": "Swing1Limit", "swing2": "Swing2Limit", "twist": "TwistLimit",
              "axis": "Axis"}
HINGE = {"type": "HingeJoint", "axis": "Axis", "lower": "LowerLimit", "upper": "UpperLimit"}

# Clip-side bone names (the skeleton descriptor maps them onto each model's objects).
BONES = ["Hips", "LeftUpperLeg", "LeftLowerLeg", "RightUpperLeg", "RightLowerLeg", "Spine",
         "LeftUpperArm", "LeftLowerArm", "Head", "RightUpperArm", "RightLowerArm"]
# Object names in the models, same order (the ragdoll order of the fighter code).
OBJECTS = ["Pelvis", "LeftThigh", "LeftShin", "RightThigh", "RightShin", "Chest",
           "LeftArm", "LeftForearm", "Head", "RightArm", "RightForearm"]
BONE_OBJECT = dict(zip(BONES, OBJECTS))


def r3(v):
    return [round(float(x), 4) for x in v]


def write(path, data):
    full = os.path.join(ASSETS, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


# ---------------------------------------------------------------------------------------------
# Clips. Rotation keys are [t, pitch, yaw, roll] in degrees on top of the rest pose, where every
# bone of the models has no rotation: a limb hangs along -y. So for a limb: negative pitch raises
# it forwards, positive pitch swings it back; +roll swings a limb outwards to the right, -roll to
# the left. A knee bends with +pitch, an elbow with -pitch; the spine leans forward with +pitch
# and turns its left shoulder forward with +yaw. Offsets ("pos") are [t, x, y, z] metres added to
# the bone's rest position (the hips' offset moves the whole body).

GUARD_L_ARM = (-35, 0, -18)
GUARD_R_ARM = (-35, 0, 18)
GUARD_FORE = (-115, 0, 0)


def const(v):
    return [[0, *v], [1, *v]]


def guard_arms():
    return {
        "LeftUpperArm": {"rot": const(GUARD_L_ARM)},
        "LeftLowerArm": {"rot": const(GUARD_FORE)},
        "RightUpperArm": {"rot": const(GUARD_R_ARM)},
        "RightLowerArm": {"rot": const(GUARD_FORE)},
    }


def clip(length, bones, loop=False, events=(), smooth=True):
    c = {"length": length, "loop": loop}
    if not smooth:
        c["smooth"] = False
    c["bones"] = bones
    if events:
        c["events"] = [{"t": t, "op": op} for t, op in events]
    return c


def fighter_clips():
    clips = {}
    # --- locomotion (layer 0) ---
    clips["Idle"] = clip(2.0, loop=True, bones={
        "Hips": {"pos": [[0, 0, 0, 0], [0.5, 0, -0.02, 0], [1, 0, 0, 0]], "rot": const((0, 8, 0))},
        "Spine": {"rot": [[0, 4, -8, 0], [0.5, 7, -8, 0], [1, 4, -8, 0]]},
        "Head": {"rot": [[0, -4, 0, 0], [0.5, -6, 0, 0], [1, -4, 0, 0]]},
        "LeftUpperArm": {"rot": [[0, *GUARD_L_ARM], [0.5, -40, 0, -20], [1, *GUARD_L_ARM]]},
        "LeftLowerArm": {"rot": [[0, *GUARD_FORE], [0.5, -120, 0, 0], [1, *GUARD_FORE]]},
        "RightUpperArm": {"rot": [[0, *GUARD_R_ARM], [0.5, -30, 0, 20], [1, *GUARD_R_ARM]]},
        "RightLowerArm": {"rot": [[0, *GUARD_FORE], [0.5, -110, 0, 0], [1, *GUARD_FORE]]},
        "LeftUpperLeg": {"rot": [[0, -12, 0, -6], [0.5, -14, 0, -6], [1, -12, 0, -6]]},
        "LeftLowerLeg": {"rot": [[0, 14, 0, 0], [0.5, 18, 0, 0], [1, 14, 0, 0]]},
        "RightUpperLeg": {"rot": [[0, 6, 0, 6], [0.5, 4, 0, 6], [1, 6, 0, 6]]},
        "RightLowerLeg": {"rot": [[0, 10, 0, 0], [0.5, 14, 0, 0], [1, 10, 0, 0]]},
    })

    def gait(length, thigh_f, thigh_b, knee_swing, knee_stance, arm, fore, lean, bob, twist):
        # Left foot strikes at 0, right at 0.5; each strike raises a footstep event.
        return clip(length, loop=True, events=[(0.02, "OnFootstep"), (0.52, "OnFootstep")], bones={
            "Hips": {"pos": [[0, 0, 0, 0], [0.25, 0, bob, 0], [0.5, 0, 0, 0], [0.75, 0, bob, 0], [1, 0, 0, 0]],
                     "rot": [[0, 0, -twist, 0], [0.5, 0, twist, 0], [1, 0, -twist, 0]]},
            "Spine": {"rot": [[0, lean, twist * 1.5, 0], [0.5, lean, -twist * 1.5, 0], [1, lean, twist * 1.5, 0]]},
            "Head": {"rot": [[0, -lean * 0.6, 0, 0], [1, -lean * 0.6, 0, 0]]},
            "LeftUpperLeg": {"rot": [[0, thigh_f, 0, 0], [0.5, thigh_b, 0, 0], [1, thigh_f, 0, 0]]},
            "LeftLowerLeg": {"rot": [[0, knee_stance, 0, 0], [0.3, knee_stance + 10, 0, 0], [0.5, knee_stance + 15, 0, 0],
                                     [0.75, knee_swing, 0, 0], [1, knee_stance, 0, 0]]},
            "RightUpperLeg": {"rot": [[0, thigh_b, 0, 0], [0.5, thigh_f, 0, 0], [1, thigh_b, 0, 0]]},
            "RightLowerLeg": {"rot": [[0, knee_stance + 15, 0, 0], [0.25, knee_swing, 0, 0], [0.5, knee_stance, 0, 0],
                                      [0.8, knee_stance + 10, 0, 0], [1, knee_stance + 15, 0, 0]]},
            "LeftUpperArm": {"rot": [[0, arm, 0, -10], [0.5, -arm, 0, -10], [1, arm, 0, -10]]},
            "LeftLowerArm": {"rot": [[0, fore * 0.7, 0, 0], [0.5, fore, 0, 0], [1, fore * 0.7, 0, 0]]},
            "RightUpperArm": {"rot": [[0, -arm, 0, 10], [0.5, arm, 0, 10], [1, -arm, 0, 10]]},
            "RightLowerArm": {"rot": [[0, fore, 0, 0], [0.5, fore * 0.7, 0, 0], [1, fore, 0, 0]]},
        })

    clips["Walk"] = gait(1.0, -26, 20, 50, 4, 22, -25, 4, 0.03, 5)
    clips["Run"] = gait(0.66, -50, 32, 100, 10, 48, -95, 14, 0.07, 9)

    clips["JumpStart"] = clip(0.3, bones={
        "Hips": {"pos": [[0, 0, -0.12, 0], [1, 0, 0.02, 0]]},
        "Spine": {"rot": [[0, 18, 0, 0], [1, -4, 0, 0]]},
        "Head": {"rot": [[0, -10, 0, 0], [1, -8, 0, 0]]},
        "LeftUpperLeg": {"rot": [[0, -45, 0, 0], [1, -5, 0, 0]]},
        "LeftLowerLeg": {"rot": [[0, 70, 0, 0], [1, 8, 0, 0]]},
        "RightUpperLeg": {"rot": [[0, -45, 0, 0], [1, -20, 0, 0]]},
        "RightLowerLeg": {"rot": [[0, 70, 0, 0], [1, 30, 0, 0]]},
        "LeftUpperArm": {"rot": [[0, 30, 0, -15], [1, -150, 0, -20]]},
        "LeftLowerArm": {"rot": [[0, -20, 0, 0], [1, -20, 0, 0]]},
        "RightUpperArm": {"rot": [[0, 30, 0, 15], [1, -150, 0, 20]]},
        "RightLowerArm": {"rot": [[0, -20, 0, 0], [1, -20, 0, 0]]},
    })
    clips["InAir"] = clip(0.8, loop=True, bones={
        "Spine": {"rot": [[0, 5, 0, 0], [0.5, 8, 0, 0], [1, 5, 0, 0]]},
        "Head": {"rot": const((-6, 0, 0))},
        "LeftUpperLeg": {"rot": [[0, -35, 0, -5], [0.5, -45, 0, -5], [1, -35, 0, -5]]},
        "LeftLowerLeg": {"rot": [[0, 55, 0, 0], [0.5, 70, 0, 0], [1, 55, 0, 0]]},
        "RightUpperLeg": {"rot": [[0, -10, 0, 5], [0.5, -5, 0, 5], [1, -10, 0, 5]]},
        "RightLowerLeg": {"rot": [[0, 35, 0, 0], [0.5, 25, 0, 0], [1, 35, 0, 0]]},
        "LeftUpperArm": {"rot": [[0, -30, 0, -65], [0.5, -45, 0, -75], [1, -30, 0, -65]]},
        "LeftLowerArm": {"rot": const((-30, 0, 0))},
        "RightUpperArm": {"rot": [[0, -30, 0, 65], [0.5, -45, 0, 75], [1, -30, 0, 65]]},
        "RightLowerArm": {"rot": const((-30, 0, 0))},
    })
    clips["Land"] = clip(0.4, events=[(0.0, "OnLand")], bones={
        "Hips": {"pos": [[0, 0, -0.16, 0], [0.35, 0, -0.18, 0], [1, 0, 0, 0]]},
        "Spine": {"rot": [[0, 22, 0, 0], [1, 4, 0, 0]]},
        "Head": {"rot": [[0, -12, 0, 0], [1, -4, 0, 0]]},
        "LeftUpperLeg": {"rot": [[0, -50, 0, -6], [0.35, -55, 0, -6], [1, -12, 0, -6]]},
        "LeftLowerLeg": {"rot": [[0, 85, 0, 0], [0.35, 90, 0, 0], [1, 14, 0, 0]]},
        "RightUpperLeg": {"rot": [[0, -50, 0, 6], [0.35, -55, 0, 6], [1, 6, 0, 6]]},
        "RightLowerLeg": {"rot": [[0, 85, 0, 0], [0.35, 90, 0, 0], [1, 10, 0, 0]]},
        "LeftUpperArm": {"rot": [[0, -20, 0, -40], [1, *GUARD_L_ARM]]},
        "LeftLowerArm": {"rot": [[0, -40, 0, 0], [1, *GUARD_FORE]]},
        "RightUpperArm": {"rot": [[0, -20, 0, 40], [1, *GUARD_R_ARM]]},
        "RightLowerArm": {"rot": [[0, -40, 0, 0], [1, *GUARD_FORE]]},
    })

    # --- attacks on the base layer: the whole body commits, so the fighter stops (CanMove ends it) ---
    clips["Kick"] = clip(0.7, events=[(0.4, "KickCol"), (0.6, "OffHitBoxes"), (1.0, "CanMove")], bones={
        "Hips": {"rot": [[0, 0, 8, 0], [0.4, 0, 25, 0], [1, 0, 8, 0]]},
        "Spine": {"rot": [[0, 4, -8, 0], [0.25, -5, -12, 0], [0.4, -18, -20, 0], [0.65, -10, -12, 0], [1, 4, -8, 0]]},
        "Head": {"rot": [[0, -4, 0, 0], [0.4, 12, 0, 0], [1, -4, 0, 0]]},
        "RightUpperLeg": {"rot": [[0, 6, 0, 6], [0.22, -70, 0, 6], [0.4, -62, 0, 4], [0.62, -55, 0, 4], [1, 6, 0, 6]]},
        "RightLowerLeg": {"rot": [[0, 10, 0, 0], [0.22, 105, 0, 0], [0.4, 3, 0, 0], [0.62, 25, 0, 0], [0.8, 60, 0, 0],
                                  [1, 10, 0, 0]]},
        "LeftUpperLeg": {"rot": [[0, -12, 0, -6], [0.4, 5, 0, -6], [1, -12, 0, -6]]},
        "LeftLowerLeg": {"rot": [[0, 14, 0, 0], [0.4, 18, 0, 0], [1, 14, 0, 0]]},
        "LeftUpperArm": {"rot": [[0, *GUARD_L_ARM], [0.4, -20, 0, -45], [1, *GUARD_L_ARM]]},
        "LeftLowerArm": {"rot": [[0, *GUARD_FORE], [0.4, -70, 0, 0], [1, *GUARD_FORE]]},
        "RightUpperArm": {"rot": [[0, *GUARD_R_ARM], [0.4, 25, 0, 40], [1, *GUARD_R_ARM]]},
        "RightLowerArm": {"rot": [[0, *GUARD_FORE], [0.4, -50, 0, 0], [1, *GUARD_FORE]]},
    })
    clips["KickJump"] = clip(0.9, events=[(0.1, "MoveForwardStart"), (0.4, "KickJumpCol"), (0.6, "OffHitBoxes"),
                                          (0.8, "MoveForwardEnd"), (1.0, "CanMove")], bones={
        "Hips": {"pos": [[0, 0, 0, 0], [0.12, 0, -0.15, 0], [0.3, 0, 0.35, 0], [0.45, 0, 0.5, 0], [0.65, 0, 0.4, 0],
                         [0.85, 0, -0.1, 0], [1, 0, 0, 0]],
                 "rot": [[0, 0, 0, 0], [0.4, -15, 15, 0], [0.7, -10, 10, 0], [1, 0, 8, 0]]},
        "Spine": {"rot": [[0, 4, -8, 0], [0.12, 20, 0, 0], [0.4, -5, -15, 0], [0.85, 15, 0, 0], [1, 4, -8, 0]]},
        "Head": {"rot": [[0, -4, 0, 0], [0.4, 10, 0, 0], [1, -4, 0, 0]]},
        "RightUpperLeg": {"rot": [[0, 6, 0, 6], [0.12, -40, 0, 0], [0.3, -100, 0, 0], [0.42, -88, 0, 0], [0.62, -85, 0, 0],
                                  [0.85, -40, 0, 4], [1, 6, 0, 6]]},
        "RightLowerLeg": {"rot": [[0, 10, 0, 0], [0.12, 60, 0, 0], [0.3, 110, 0, 0], [0.42, 0, 0, 0], [0.62, 5, 0, 0],
                                  [0.85, 60, 0, 0], [1, 10, 0, 0]]},
        "LeftUpperLeg": {"rot": [[0, -12, 0, -6], [0.12, -40, 0, -4], [0.4, -20, 0, -6], [0.85, -50, 0, -6],
                                 [1, -12, 0, -6]]},
        "LeftLowerLeg": {"rot": [[0, 14, 0, 0], [0.12, 60, 0, 0], [0.4, 120, 0, 0], [0.7, 100, 0, 0], [0.85, 80, 0, 0],
                                 [1, 14, 0, 0]]},
        "LeftUpperArm": {"rot": [[0, *GUARD_L_ARM], [0.12, 30, 0, -20], [0.4, -70, 0, -70], [0.85, -30, 0, -40],
                                 [1, *GUARD_L_ARM]]},
        "LeftLowerArm": {"rot": [[0, *GUARD_FORE], [0.4, -20, 0, 0], [1, *GUARD_FORE]]},
        "RightUpperArm": {"rot": [[0, *GUARD_R_ARM], [0.12, 30, 0, 20], [0.4, 20, 0, 70], [0.85, -30, 0, 40],
                                  [1, *GUARD_R_ARM]]},
        "RightLowerArm": {"rot": [[0, *GUARD_FORE], [0.4, -20, 0, 0], [1, *GUARD_FORE]]},
    })
    clips["Uppercut"] = clip(0.75, events=[(0.4, "UppercutCol"), (0.6, "OffHitBoxes"), (1.0, "CanMove")], bones={
        "Hips": {"pos": [[0, 0, 0, 0], [0.25, 0, -0.16, 0], [0.45, 0, 0.06, 0], [0.7, 0, 0.02, 0], [1, 0, 0, 0]],
                 "rot": [[0, 0, 8, 0], [0.25, 0, 25, 0], [0.45, 0, -25, 0], [1, 0, 8, 0]]},
        "Spine": {"rot": [[0, 4, -8, 0], [0.25, 28, 20, 0], [0.45, -14, -30, 0], [0.7, -6, -20, 0], [1, 4, -8, 0]]},
        "Head": {"rot": [[0, -4, 0, 0], [0.25, -15, 0, 0], [0.45, -10, 0, 0], [1, -4, 0, 0]]},
        "LeftUpperLeg": {"rot": [[0, -12, 0, -6], [0.25, -55, 0, -8], [0.45, -10, 0, -6], [1, -12, 0, -6]]},
        "LeftLowerLeg": {"rot": [[0, 14, 0, 0], [0.25, 80, 0, 0], [0.45, 8, 0, 0], [1, 14, 0, 0]]},
        "RightUpperLeg": {"rot": [[0, 6, 0, 6], [0.25, -30, 0, 8], [0.45, 12, 0, 6], [1, 6, 0, 6]]},
        "RightLowerLeg": {"rot": [[0, 10, 0, 0], [0.25, 70, 0, 0], [0.45, 10, 0, 0], [1, 10, 0, 0]]},
        "RightUpperArm": {"rot": [[0, *GUARD_R_ARM], [0.25, 25, 0, 12], [0.42, -150, 0, 8], [0.6, -165, 0, 5],
                                  [0.8, -60, 0, 15], [1, *GUARD_R_ARM]]},
        "RightLowerArm": {"rot": [[0, *GUARD_FORE], [0.25, -95, 0, 0], [0.42, -55, 0, 0], [0.6, -35, 0, 0],
                                  [1, *GUARD_FORE]]},
        "LeftUpperArm": {"rot": [[0, *GUARD_L_ARM], [0.45, -45, 0, -25], [1, *GUARD_L_ARM]]},
        "LeftLowerArm": {"rot": [[0, *GUARD_FORE], [0.45, -125, 0, 0], [1, *GUARD_FORE]]},
    })

    # --- hit reactions and getting up (played by name; CanMove gives control back) ---
    def impact(length, hips_pos, hips_rot, spine, head, larm, rarm, knees):
        return clip(length, events=[(1.0, "CanMove")], bones={
            "Hips": {"pos": [[0, 0, 0, 0], [0.15, *hips_pos], [0.5, *[x * 0.5 for x in hips_pos]], [1, 0, 0, 0]],
                     "rot": [[0, 0, 0, 0], [0.15, *hips_rot], [1, 0, 0, 0]]},
            "Spine": {"rot": [[0, 4, 0, 0], [0.12, *spine], [0.45, *[x * 0.6 for x in spine]], [1, 4, -8, 0]]},
            "Head": {"rot": [[0, 0, 0, 0], [0.1, *head], [0.4, *[x * 0.5 for x in head]], [1, -4, 0, 0]]},
            "LeftUpperArm": {"rot": [[0, *GUARD_L_ARM], [0.15, *larm], [1, *GUARD_L_ARM]]},
            "LeftLowerArm": {"rot": [[0, *GUARD_FORE], [0.15, -30, 0, 0], [1, *GUARD_FORE]]},
            "RightUpperArm": {"rot": [[0, *GUARD_R_ARM], [0.15, *rarm], [1, *GUARD_R_ARM]]},
            "RightLowerArm": {"rot": [[0, *GUARD_FORE], [0.15, -30, 0, 0], [1, *GUARD_FORE]]},
            "LeftUpperLeg": {"rot": [[0, -12, 0, -6], [0.2, -knees * 0.5, 0, -8], [1, -12, 0, -6]]},
            "LeftLowerLeg": {"rot": [[0, 14, 0, 0], [0.2, knees, 0, 0], [1, 14, 0, 0]]},
            "RightUpperLeg": {"rot": [[0, 6, 0, 6], [0.2, -knees * 0.4, 0, 8], [1, 6, 0, 6]]},
            "RightLowerLeg": {"rot": [[0, 10, 0, 0], [0.2, knees * 0.8, 0, 0], [1, 10, 0, 0]]},
        })

    # A jab to the face: head snaps back.
    clips["Impact1"] = impact(0.6, (0, 0, -0.12), (-8, 0, 0), (-28, 0, 0), (-35, 0, 0), (-60, 0, -50), (-60, 0, 50), 25)
    # A hook from the right: the body twists away.
    clips["Impact2"] = impact(0.65, (-0.08, 0, -0.05), (0, -20, 0), (-8, -30, -22), (-10, -25, -30), (-20, 0, -70),
                              (-70, 0, 30), 20)
    # A blow to the stomach: doubled over.
    clips["Impact3"] = impact(0.7, (0, -0.08, -0.15), (10, 0, 0), (45, 0, 0), (25, 0, 0), (-70, 0, -10), (-70, 0, 10), 45)
    # Spun round from the left.
    clips["Impact4"] = impact(0.7, (0.08, 0, -0.05), (0, 35, 0), (-10, 35, 20), (-15, 20, 28), (-60, 0, -80),
                              (-20, 0, 70), 22)
    clips["StandUp"] = clip(1.4, events=[(1.0, "CanMove")], bones={
        # From lying on the back: sit up, tuck the legs, rise.
        "Hips": {"pos": [[0, 0, -0.8, 0], [0.3, 0, -0.72, 0.05], [0.55, 0, -0.5, 0.1], [0.8, 0, -0.12, 0.02], [1, 0, 0, 0]],
                 "rot": [[0, -82, 0, 0], [0.3, -40, 0, 0], [0.55, 5, 0, 0], [0.8, 8, 0, 0], [1, 0, 8, 0]]},
        "Spine": {"rot": [[0, 0, 0, 0], [0.3, 55, 0, 0], [0.55, 45, 0, 0], [0.8, 20, 0, 0], [1, 4, -8, 0]]},
        "Head": {"rot": [[0, -10, 0, 0], [0.3, 15, 0, 0], [0.8, 0, 0, 0], [1, -4, 0, 0]]},
        "LeftUpperLeg": {"rot": [[0, 0, 0, -5], [0.3, -60, 0, -10], [0.55, -110, 0, -10], [0.8, -50, 0, -6],
                                 [1, -12, 0, -6]]},
        "LeftLowerLeg": {"rot": [[0, 5, 0, 0], [0.3, 100, 0, 0], [0.55, 130, 0, 0], [0.8, 60, 0, 0], [1, 14, 0, 0]]},
        "RightUpperLeg": {"rot": [[0, 0, 0, 5], [0.3, -40, 0, 10], [0.55, -70, 0, 10], [0.8, -25, 0, 6], [1, 6, 0, 6]]},
        "RightLowerLeg": {"rot": [[0, 5, 0, 0], [0.3, 70, 0, 0], [0.55, 120, 0, 0], [0.8, 45, 0, 0], [1, 10, 0, 0]]},
        "LeftUpperArm": {"rot": [[0, 0, 0, -40], [0.3, 30, 0, -15], [0.55, -30, 0, -20], [1, *GUARD_L_ARM]]},
        "LeftLowerArm": {"rot": [[0, -10, 0, 0], [0.3, -10, 0, 0], [0.55, -60, 0, 0], [1, *GUARD_FORE]]},
        "RightUpperArm": {"rot": [[0, 0, 0, 40], [0.3, 30, 0, 15], [0.55, -30, 0, 20], [1, *GUARD_R_ARM]]},
        "RightLowerArm": {"rot": [[0, -10, 0, 0], [0.3, -10, 0, 0], [0.55, -60, 0, 0], [1, *GUARD_FORE]]},
    })

    # --- upper body (layer 1): only the trunk and arms, so the legs keep walking ---
    clips["PunchLeft"] = clip(0.5, events=[(0.35, "LeftPunchCol"), (0.6, "OffHitBoxes"), (1.0, "NormalWalk")], bones={
        "Spine": {"rot": [[0, 4, -8, 0], [0.18, 2, -14, 0], [0.35, 8, 22, 0], [0.6, 6, 15, 0], [1, 4, -8, 0]]},
        "Head": {"rot": [[0, -4, 0, 0], [0.35, -2, -15, 0], [1, -4, 0, 0]]},
        "LeftUpperArm": {"rot": [[0, *GUARD_L_ARM], [0.18, -45, 0, -25], [0.35, -88, 0, -4], [0.6, -82, 0, -6],
                                 [1, *GUARD_L_ARM]]},
        "LeftLowerArm": {"rot": [[0, *GUARD_FORE], [0.18, -125, 0, 0], [0.35, -4, 0, 0], [0.6, -15, 0, 0],
                                 [1, *GUARD_FORE]]},
        "RightUpperArm": {"rot": [[0, *GUARD_R_ARM], [0.35, -45, 0, 22], [1, *GUARD_R_ARM]]},
        "RightLowerArm": {"rot": [[0, *GUARD_FORE], [0.35, -125, 0, 0], [1, *GUARD_FORE]]},
    })
    clips["PunchRight"] = clip(0.55, events=[(0.35, "RightPunchCol"), (0.6, "OffHitBoxes"), (1.0, "NormalWalk")], bones={
        "Spine": {"rot": [[0, 6, 15, 0], [0.18, 5, 22, 0], [0.35, 10, -32, 0], [0.6, 8, -25, 0], [1, 4, -8, 0]]},
        "Head": {"rot": [[0, -4, 0, 0], [0.35, -2, 20, 0], [1, -4, 0, 0]]},
        "RightUpperArm": {"rot": [[0, *GUARD_R_ARM], [0.18, -40, 0, 30], [0.35, -90, 0, 4], [0.6, -84, 0, 6],
                                  [1, *GUARD_R_ARM]]},
        "RightLowerArm": {"rot": [[0, *GUARD_FORE], [0.18, -120, 0, 0], [0.35, -3, 0, 0], [0.6, -15, 0, 0],
                                  [1, *GUARD_FORE]]},
        "LeftUpperArm": {"rot": [[0, -70, 0, -8], [0.35, -40, 0, -22], [1, *GUARD_L_ARM]]},
        "LeftLowerArm": {"rot": [[0, -40, 0, 0], [0.35, -125, 0, 0], [1, *GUARD_FORE]]},
    })
    clips["DodgeRoll"] = clip(0.75, smooth=False, events=[
        (0.0, "LayerTopOn"), (0.0, "StaminaDodge"), (0.7, "IFramesOff"), (1.0, "CanMove"), (1.0, "LayerTopOff")], bones={
        # A forward roll: the hips turn a full circle while the body is tucked.
        # Upside down the tucked body reaches about 0.6 m below the hips: keep the head above the floor.
        "Hips": {"pos": [[0, 0, 0, 0], [0.15, 0, -0.3, 0], [0.35, 0, -0.3, 0], [0.6, 0, -0.33, 0], [0.85, 0, -0.25, 0],
                         [1, 0, 0, 0]],
                 "rot": [[0, 0, 0, 0], [0.15, 45, 0, 0], [0.35, 140, 0, 0], [0.6, 250, 0, 0], [0.85, 330, 0, 0],
                         [1, 360, 0, 0]]},
        "Spine": {"rot": [[0, 10, 0, 0], [0.15, 45, 0, 0], [0.75, 50, 0, 0], [1, 8, -8, 0]]},
        "Head": {"rot": [[0, 0, 0, 0], [0.15, 35, 0, 0], [0.75, 35, 0, 0], [1, -4, 0, 0]]},
        "LeftUpperLeg": {"rot": [[0, -30, 0, 0], [0.15, -95, 0, -5], [0.75, -110, 0, -5], [1, -12, 0, -6]]},
        "LeftLowerLeg": {"rot": [[0, 40, 0, 0], [0.15, 120, 0, 0], [0.75, 130, 0, 0], [1, 14, 0, 0]]},
        "RightUpperLeg": {"rot": [[0, -20, 0, 0], [0.15, -95, 0, 5], [0.75, -110, 0, 5], [1, 6, 0, 6]]},
        "RightLowerLeg": {"rot": [[0, 30, 0, 0], [0.15, 120, 0, 0], [0.75, 130, 0, 0], [1, 10, 0, 0]]},
        "LeftUpperArm": {"rot": [[0, -40, 0, -10], [0.15, -70, 0, -10], [0.75, -70, 0, -10], [1, *GUARD_L_ARM]]},
        "LeftLowerArm": {"rot": [[0, -60, 0, 0], [0.15, -110, 0, 0], [0.75, -110, 0, 0], [1, *GUARD_FORE]]},
        "RightUpperArm": {"rot": [[0, -40, 0, 10], [0.15, -70, 0, 10], [0.75, -70, 0, 10], [1, *GUARD_R_ARM]]},
        "RightLowerArm": {"rot": [[0, -60, 0, 0], [0.15, -110, 0, 0], [0.75, -110, 0, 0], [1, *GUARD_FORE]]},
    })

    # --- grab layer (2): holding something overhead, then the throw ---
    clips["Carry"] = clip(1.2, loop=True, bones={
        "Spine": {"rot": [[0, -6, 0, 0], [0.5, -3, 0, 0], [1, -6, 0, 0]]},
        "LeftUpperArm": {"rot": [[0, -165, 0, -12], [0.5, -162, 0, -14], [1, -165, 0, -12]]},
        "LeftLowerArm": {"rot": [[0, -25, 0, 0], [0.5, -30, 0, 0], [1, -25, 0, 0]]},
        "RightUpperArm": {"rot": [[0, -165, 0, 12], [0.5, -162, 0, 14], [1, -165, 0, 12]]},
        "RightLowerArm": {"rot": [[0, -25, 0, 0], [0.5, -30, 0, 0], [1, -25, 0, 0]]},
    })
    clips["Throw"] = clip(0.6, events=[(0.45, "ThrowProjectile"), (1.0, "LayerTopGrabOff")], bones={
        "Spine": {"rot": [[0, -6, 0, 0], [0.25, -22, 0, 0], [0.45, 24, 0, 0], [0.7, 30, 0, 0], [1, 4, -8, 0]]},
        "Head": {"rot": [[0, -8, 0, 0], [0.25, -12, 0, 0], [0.45, 5, 0, 0], [1, -4, 0, 0]]},
        "LeftUpperArm": {"rot": [[0, -165, 0, -12], [0.25, -178, 0, -10], [0.45, -75, 0, -10], [0.7, -30, 0, -12],
                                 [1, *GUARD_L_ARM]]},
        "LeftLowerArm": {"rot": [[0, -25, 0, 0], [0.25, -75, 0, 0], [0.45, -10, 0, 0], [1, *GUARD_FORE]]},
        "RightUpperArm": {"rot": [[0, -165, 0, 12], [0.25, -178, 0, 10], [0.45, -75, 0, 10], [0.7, -30, 0, 12],
                                  [1, *GUARD_R_ARM]]},
        "RightLowerArm": {"rot": [[0, -25, 0, 0], [0.25, -75, 0, 0], [0.45, -10, 0, 0], [1, *GUARD_FORE]]},
    })
    return clips


def exit_to(frm, to, exit_time, length, speed=1.0):
    # The cross-fade lasts exactly the rest of the clip, so the events at its end still fire.
    return {"from": frm, "to": to, "exitTime": exit_time, "duration": round((1 - exit_time) * length / speed, 4)}


def fighter_controller():
    clips = fighter_clips()
    L = {k: v["length"] for k, v in clips.items()}
    params = [
        {"name": "Speed", "type": "float", "default": 0},
        {"name": "MotionSpeed", "type": "float", "default": 1},
        {"name": "Grounded", "type": "bool", "default": True},
        {"name": "Jump", "type": "bool"},
        {"name": "FreeFall", "type": "bool"},
    ] + [{"name": t, "type": "trigger"} for t in ["Punch", "Kick", "Uppercut", "KickJump", "Dodge", "Grab", "Throw",
                                                 "AirHit"]]
    base_states = [
        {"name": "Locomotion", "blend": "Speed", "speedParam": "MotionSpeed", "motions": [
            {"clip": "Idle", "threshold": 0}, {"clip": "Walk", "threshold": 2, "scaled": True},
            {"clip": "Run", "threshold": 5.335, "scaled": True}]},
        {"name": "Jump", "clip": "JumpStart"},
        {"name": "FreeFall", "clip": "InAir"},
        {"name": "Land", "clip": "Land"},
        {"name": "Kick", "clip": "Kick"},
        {"name": "KickJump", "clip": "KickJump"},
        {"name": "Uppercut", "clip": "Uppercut"},
    ] + [{"name": "Impact%d" % i, "clip": "Impact%d" % i} for i in range(1, 5)] + [
        {"name": "StandUp", "clip": "StandUp"},
    ]
    base_transitions = [
        {"from": "Locomotion", "to": "Jump", "when": [["Jump", True]], "duration": 0.1},
        {"from": "Locomotion", "to": "FreeFall", "when": [["FreeFall", True]], "duration": 0.2},
        {"from": "Land", "to": "Jump", "when": [["Jump", True]], "duration": 0.1},
        {"from": "Jump", "to": "FreeFall", "exitTime": 0.8, "duration": 0.1},
        {"from": "Jump", "to": "Land", "when": [["Grounded", True], ["Jump", False]], "duration": 0.08},
        {"from": "FreeFall", "to": "Land", "when": [["Grounded", True]], "duration": 0.06},
        {"from": "FreeFall", "to": "Impact2", "when": [["AirHit"]], "duration": 0.05},
        exit_to("Land", "Locomotion", 0.6, L["Land"]),
    ]
    for trig, state in [("Kick", "Kick"), ("KickJump", "KickJump"), ("Uppercut", "Uppercut")]:
        for src in ["Locomotion", "Land"]:
            base_transitions.append({"from": src, "to": state, "when": [[trig]], "duration": 0.06})
        base_transitions.append(exit_to(state, "Locomotion", 0.85, L[state]))
    for i in range(1, 5):
        base_transitions.append(exit_to("Impact%d" % i, "Locomotion", 0.8, L["Impact%d" % i]))
    base_transitions.append(exit_to("StandUp", "Locomotion", 0.85, L["StandUp"]))

    upper = {
        "name": "UpperBody", "weight": 0, "default": "Empty",
        "states": [{"name": "Empty"}, {"name": "Punch", "clip": "PunchLeft"}, {"name": "Punch 1", "clip": "PunchRight"},
                   {"name": "DodgeRoll", "clip": "DodgeRoll"}],
        "transitions": [
            {"from": "Any", "to": "DodgeRoll", "when": [["Dodge"]], "duration": 0.05},
            {"from": "Empty", "to": "Punch", "when": [["Punch"]], "duration": 0.05},
            # The combo: a punch asked for during the jab follows as a cross once the jab has landed.
            {"from": "Punch", "to": "Punch 1", "when": [["Punch"]], "exitTime": 0.45, "duration": 0.06},
            {"from": "Punch 1", "to": "Punch", "when": [["Punch"]], "exitTime": 0.5, "duration": 0.06},
            exit_to("Punch", "Empty", 0.85, L["PunchLeft"]),
            exit_to("Punch 1", "Empty", 0.85, L["PunchRight"]),
            exit_to("DodgeRoll", "Empty", 0.9, L["DodgeRoll"]),
        ],
    }
    grab = {
        "name": "Grab", "weight": 0, "default": "Empty",
        "states": [{"name": "Empty"}, {"name": "Grab", "clip": "Carry"}, {"name": "Throw", "clip": "Throw"}],
        "transitions": [
            {"from": "Any", "to": "Grab", "when": [["Grab"]], "duration": 0.15},
            {"from": "Grab", "to": "Throw", "when": [["Throw"]], "duration": 0.05},
            exit_to("Throw", "Empty", 0.9, L["Throw"]),
        ],
    }
    return {
        "comment": "Generated by tools/gen_anim_assets.py: edit that script, not this file.",
        "parameters": params,
        "clips": clips,
        "layers": [{"name": "Base", "weight": 1, "default": "Locomotion", "states": base_states,
                    "transitions": base_transitions}, upper, grab],
    }


def pad_controller():
    return {
        "comment": "Generated by tools/gen_anim_assets.py. The pad's plate is a child object named \"Top\".",
        "parameters": [],
        "clips": {
            "Rest": {"length": 1, "loop": True, "bones": {"Top": {"pos": [[0, 0, 0, 0], [1, 0, 0, 0]]}}},
            "Launch": {"length": 0.5, "bones": {"Top": {
                "pos": [[0, 0, 0, 0], [0.08, 0, -0.06, 0], [0.25, 0, 0.35, 0], [0.6, 0, 0.1, 0], [1, 0, 0, 0]],
                "rot": [[0, 0, 0, 0], [0.25, 0, 20, 0], [1, 0, 0, 0]]}}},
        },
        "layers": [{"name": "Base", "default": "Idle",
                    "states": [{"name": "Idle", "clip": "Rest"}, {"name": "Jump", "clip": "Launch"}],
                    "transitions": [exit_to("Jump", "Idle", 0.9, 0.5)]}],
    }


# ---------------------------------------------------------------------------------------------
# Character models.

class Look:
    def __init__(self, name, title, height=1.0, width=1.0, limbs=1.0, head=1.0, skin=(0.96, 0.8, 0.66),
                 shirt=(0.8, 0.2, 0.2), pants=(0.2, 0.3, 0.6), shoes=(0.15, 0.12, 0.1), hair=(0.15, 0.1, 0.08),
                 sleeves=False, long_pants=True, body_mat="Cloth", extras=None):
        self.name, self.title = name, title
        self.height, self.width, self.limbs, self.head = height, width, limbs, head
        self.skin, self.shirt, self.pants, self.shoes, self.hair = skin, shirt, pants, shoes, hair
        self.sleeves, self.long_pants, self.body_mat = sleeves, long_pants, body_mat
        self.extras = extras or {}


def part(name, mesh, material, color, pos, scale, rot=None):
    o = {"name": name, "position": r3(pos), "scale": r3(scale),
         "components": [{"type": "MeshRenderer", "Mesh": mesh, "Material": material, "Color": r3(color),
                         "CastShadows": True}]}
    if rot:
        o["rotation"] = r3(rot)
    return o


def limb(name, length, thickness, material, color):
    # A capsule hanging from the joint: the mesh is 2 high and 1 wide.
    return part(name, "capsule", material, color, (0, -length / 2, 0), (thickness, length / 2 + thickness / 4, thickness))


# The blows, blasts, pads and cars push the body bone with fixed impulses tuned for a light ragdoll
# of about 20 kg in all; the bone masses below keep a human's proportions (64 in all) and are
# scaled down to that total, or a kick would barely make a fighter stumble.
RAGDOLL_MASS_SCALE = 20 / 64


def bone(obj, pos, mass, collider, joint=None, children=(), tag=None, enabled=False):
    comps = [{"type": "PhysicsBody", "Mass": round(mass * RAGDOLL_MASS_SCALE, 4), "IsKinematic": True,
              "UseGravity": False}]
    c = dict(collider)
    c["enabled"] = enabled
    comps.append(c)
    if joint:
        comps.append(joint)
    comps.append({"type": "Ragdoll", "RootController": None})
    # The Ragdoll layer keeps the limbs out of the fighter's own capsule and the camera volumes.
    o = {"name": obj, "layer": "Ragdoll", "position": r3(pos), "components": comps, "children": list(children)}
    if tag:
        o["tag"] = tag
    return o


def capsule_collider(length, radius):
    return {"type": "CapsuleCollider", "Center": r3((0, -length / 2, 0)), "Radius": round(radius, 4),
            "Height": round(length + radius, 4), "Direction": 1}


def cone_twist(swing1, swing2, twist, axis=(0, -1, 0)):
    return {"type": CONE_TWIST["type"], "ConnectedBody": "../.", CONE_TWIST["swing1"]: swing1,
            CONE_TWIST["swing2"]: swing2, CONE_TWIST["twist"]: twist, CONE_TWIST["axis"]: list(axis)}


def hinge(lower, upper):
    return {"type": HINGE["type"], "ConnectedBody": "../.", HINGE["axis"]: [1, 0, 0], HINGE["lower"]: lower,
            HINGE["upper"]: upper}


def build_model(lk):
    h, w, t, hs = lk.height, lk.width, lk.limbs, lk.head
    foot_h = 0.09
    lower_leg, upper_leg = 0.42 * h, 0.42 * h
    hip_y = foot_h + lower_leg + upper_leg
    hip_half = 0.1 * w
    chest_len = 0.5 * h
    shoulder_half = 0.2 * w
    upper_arm, forearm = 0.29 * h, 0.27 * h
    head_r = 0.13 * hs
    leg_t, arm_t = 0.15 * t, 0.11 * t
    ex = lk.extras
    pants_legs = lk.pants if lk.long_pants else lk.skin
    shin_col = lk.pants if lk.long_pants else lk.skin
    arm_col = lk.shirt if lk.sleeves else lk.skin
    body = lk.body_mat

    def foot(side):
        return {"name": side + "Foot", "position": r3((0, -lower_leg, 0)), "children": [
            part(side + "Shoe", "box", "Rubber" if body != "Metal" else "Metal", lk.shoes, (0, -foot_h / 2, 0.05),
                 (0.11 * w, foot_h, 0.25))]}

    def hand(side, grab_point=False):
        kids = [part(side + "Fist", "sphere", body if body == "Metal" else "Skin", ex.get("gloves", lk.skin),
                     (0, -0.045, 0), (0.1 * t, 0.1 * t, 0.1 * t))]
        if grab_point:
            kids.append({"name": "GrabPoint", "position": [0, -0.08, 0.06]})
        return {"name": side + "Hand", "position": r3((0, -forearm, 0)), "children": kids}

    def leg(side, sx):
        mat_legs = body if body == "Metal" else "Cloth"
        thigh = bone(side + "Thigh", (sx * hip_half, -0.05, 0), 7, capsule_collider(upper_leg, leg_t / 2),
                     cone_twist(70, 35, 20), children=[
                         limb(side + "ThighMesh", upper_leg, leg_t, mat_legs, pants_legs),
                         bone(side + "Shin", (0, -upper_leg, 0), 4, capsule_collider(lower_leg, leg_t * 0.45),
                              hinge(0, 140), children=[
                                  limb(side + "ShinMesh", lower_leg, leg_t * 0.9, mat_legs if lk.long_pants else "Skin",
                                       shin_col),
                                  foot(side)])])
        return thigh

    def arm(side, sx):
        mat_arm = body if body == "Metal" else ("Cloth" if lk.sleeves else "Skin")
        return bone(side + "Arm", (sx * shoulder_half, chest_len * 0.88, 0), 3, capsule_collider(upper_arm, arm_t / 2),
                    cone_twist(85, 70, 45), children=[
                        limb(side + "ArmMesh", upper_arm, arm_t, mat_arm, arm_col),
                        bone(side + "Forearm", (0, -upper_arm, 0), 2, capsule_collider(forearm, arm_t * 0.45),
                             hinge(-140, 0), children=[
                                 limb(side + "ForearmMesh", forearm, arm_t * 0.9,
                                      body if body == "Metal" else "Skin", ex.get("forearm", lk.skin)),
                                 hand(side, grab_point=(side == "Right"))])])

    head_children = [
        part("Neck", "cylinder", body if body == "Metal" else "Skin", lk.skin, (0, -0.02, 0), (0.09, 0.05, 0.09)),
        part("Skull", ex.get("skull", "sphere"), body if body == "Metal" else "Skin", lk.skin, (0, head_r, 0),
             (head_r * 2, head_r * 2.1, head_r * 2)),
        part("LeftEye", "sphere", "Unlit" if body == "Metal" else "Plastic", ex.get("eyes", (0.08, 0.08, 0.1)),
             (-0.045 * hs, head_r * 1.15, head_r * 0.88), (0.035, 0.035, 0.02)),
        part("RightEye", "sphere", "Unlit" if body == "Metal" else "Plastic", ex.get("eyes", (0.08, 0.08, 0.1)),
             (0.045 * hs, head_r * 1.15, head_r * 0.88), (0.035, 0.035, 0.02)),
    ]
    head_children += [dict(p, position=r3((p["position"][0] * hs, p["position"][1] * hs + head_r, p["position"][2] * hs)),
                           scale=r3([s * hs for s in p["scale"]])) for p in ex.get("head", [])]

    chest_children = [
        part("Torso", "box", body, lk.shirt, (0, chest_len * 0.55, 0), (0.38 * w, chest_len * 0.9, 0.22 * w)),
        {"name": "ChestTarget", "position": r3((0, chest_len * 0.6, 0.05)),
         "components": [{"type": "SphereCollider", "IsTrigger": True, "Radius": 0.12}, {"type": "TargetForEnemy"}]},
        arm("Left", -1),
        bone("Head", (0, chest_len, 0), 5, {"type": "SphereCollider", "Center": r3((0, head_r, 0)), "Radius": round(head_r, 4)},
             cone_twist(40, 40, 30, axis=(0, 1, 0)), children=head_children),
        arm("Right", 1),
    ]
    chest_children += [dict(p, position=r3((p["position"][0] * w, p["position"][1] * chest_len, p["position"][2] * w)))
                       for p in ex.get("chest", [])]

    pelvis_children = [
        part("Hips", "box", body if body == "Metal" else "Cloth", lk.pants, (0, 0, 0), (0.34 * w, 0.2, 0.22 * w)),
        leg("Left", -1),
        leg("Right", 1),
        bone("Chest", (0, 0.08, 0), 15, {"type": "BoxCollider", "Center": r3((0, chest_len * 0.55, 0)),
                                         "Size": r3((0.38 * w, chest_len * 0.9, 0.22 * w))},
             cone_twist(30, 30, 25, axis=(0, 1, 0)), children=chest_children),
    ]
    pelvis_children += [dict(p) for p in ex.get("hips", [])]
    # The thighs hang 5 cm below the pelvis bone: put the hip joints at leg length.
    pelvis = bone("Pelvis", (0, hip_y + 0.05, 0), 12, {"type": "BoxCollider", "Size": r3((0.34 * w, 0.24, 0.24 * w))},
                  tag="Hips", enabled=True, children=pelvis_children)
    model = {
        "comment": "Generated by tools/gen_anim_assets.py: edit that script, not this file.",
        "name": lk.title,
        "components": [{"type": "CharacterInit",
                        "GrabPoint": "./Pelvis/Chest/RightArm/RightForearm/RightHand/GrabPoint",
                        "TargetForEnemy": "./Pelvis/Chest/ChestTarget"}],
        "children": [pelvis, {"name": "CameraTarget", "position": r3((0, hip_y + 0.13 + chest_len * 0.95, -0.15)),
                              "components": [{"type": "CameraTarget"}]}],
    }
    return model


def avatar(model):
    """The skeleton descriptor of a model: its bone objects and their rest poses."""
    found = {}

    def walk(o, names):
        if o["name"] in names and o["name"] not in found:
            found[o["name"]] = o
        for c in o.get("children", []):
            walk(c, names)

    walk(model, set(OBJECTS))
    bones = []
    for b, obj in zip(BONES, OBJECTS):
        o = found[obj]
        bones.append({"bone": b, "object": obj, "position": o["position"], "rotation": o.get("rotation", [0, 0, 0])})
    return {"comment": "Generated by tools/gen_anim_assets.py.", "bones": bones}


def looks():
    black = (0.06, 0.06, 0.07)
    return [
        Look("brawler", "Brawler", width=1.1, limbs=1.1, shirt=(0.85, 0.15, 0.12), pants=(0.2, 0.3, 0.62),
             extras={"head": [part("Headband", "cylinder", "Cloth", (0.95, 0.95, 0.95), (0, 0.05, 0), (0.27, 0.025, 0.27)),
                              part("Hair", "sphere", "Hair", (0.12, 0.08, 0.05), (0, 0.06, -0.02), (0.27, 0.2, 0.27))],
                     "gloves": (0.8, 0.1, 0.1)}),
        Look("ninja", "Ninja", height=0.97, width=0.92, limbs=0.92, shirt=black, pants=black, shoes=black,
             sleeves=True, extras={"head": [part("Hood", "sphere", "Cloth", black, (0, 0.01, -0.005), (0.275, 0.28, 0.275)),
                                            part("Visor", "box", "Skin", (0.96, 0.8, 0.66), (0, 0.02, 0.11),
                                                 (0.17, 0.05, 0.06)),
                                            part("Tail", "box", "Cloth", (0.8, 0.05, 0.05), (0, 0.03, -0.15),
                                                 (0.05, 0.03, 0.14), rot=(30, 0, 0))],
                                   "hips": [part("Sash", "box", "Cloth", (0.8, 0.05, 0.05), (0, 0.08, 0), (0.36, 0.06, 0.24))],
                                   "eyes": (0.9, 0.9, 0.9)}),
        Look("punk", "Punk", height=1.02, width=0.95, skin=(0.92, 0.75, 0.62), shirt=(0.1, 0.1, 0.1),
             pants=(0.45, 0.15, 0.55), shoes=(0.5, 0.1, 0.1), sleeves=True,
             extras={"head": [part("Mohawk", "box", "Hair", (0.2, 0.9, 0.2), (0, 0.12, -0.01), (0.04, 0.14, 0.26))],
                     "chest": [part("Studs", "box", "Metal", (0.8, 0.8, 0.85), (0, 0.8, 0.115), (0.3, 0.04, 0.02))]}),
        Look("chef", "Chef", height=1.0, width=1.2, head=1.05, shirt=(0.97, 0.97, 0.97), pants=(0.2, 0.2, 0.22),
             sleeves=True, extras={"head": [part("Hat", "cylinder", "Cloth", (1, 1, 1), (0, 0.12, 0), (0.24, 0.1, 0.24)),
                                            part("HatTop", "sphere", "Cloth", (1, 1, 1), (0, 0.23, 0), (0.3, 0.14, 0.3)),
                                            part("Moustache", "box", "Hair", (0.25, 0.15, 0.08), (0, -0.03, 0.125),
                                                 (0.12, 0.025, 0.03))],
                                   "chest": [part("Belly", "sphere", "Cloth", (0.97, 0.97, 0.97), (0, 0.3, 0.08),
                                                  (0.42, 0.42, 0.3)),
                                             part("Apron", "box", "Cloth", (0.85, 0.3, 0.3), (0, 0.2, 0.16), (0.3, 0.35, 0.02))]}),
        Look("cowboy", "Cowboy", height=1.04, width=1.0, skin=(0.86, 0.66, 0.5), shirt=(0.75, 0.55, 0.3),
             pants=(0.25, 0.3, 0.45), shoes=(0.35, 0.2, 0.1),
             extras={"head": [part("Brim", "cylinder", "Cloth", (0.45, 0.3, 0.15), (0, 0.08, 0), (0.44, 0.012, 0.44)),
                              part("Crown", "cylinder", "Cloth", (0.45, 0.3, 0.15), (0, 0.15, 0), (0.24, 0.07, 0.24))],
                     "chest": [part("Scarf", "box", "Cloth", (0.8, 0.1, 0.1), (0, 0.92, 0.05), (0.22, 0.06, 0.16))],
                     "hips": [part("Belt", "box", "Rubber", (0.3, 0.18, 0.08), (0, 0.07, 0), (0.36, 0.05, 0.24)),
                              part("Buckle", "box", "Metal", (0.9, 0.8, 0.3), (0, 0.07, 0.125), (0.07, 0.05, 0.02))]}),
        Look("robot", "Robot", height=1.0, width=1.05, limbs=0.9, skin=(0.6, 0.65, 0.7), shirt=(0.55, 0.6, 0.68),
             pants=(0.35, 0.38, 0.45), shoes=(0.25, 0.25, 0.3), body_mat="Metal",
             extras={"skull": "box", "eyes": (0.2, 1.0, 1.0), "gloves": (0.4, 0.42, 0.5), "forearm": (0.55, 0.6, 0.68),
                     "head": [part("Antenna", "cylinder", "Metal", (0.6, 0.6, 0.65), (0, 0.17, 0), (0.015, 0.06, 0.015)),
                              part("Bulb", "sphere", "Glow", (1, 0.3, 0.2), (0, 0.24, 0), (0.05, 0.05, 0.05))],
                     "chest": [part("Panel", "box", "Glow", (0.3, 0.9, 1.0), (0, 0.6, 0.115), (0.14, 0.1, 0.02))]}),
        Look("wrestler", "Wrestler", height=1.06, width=1.3, limbs=1.35, head=0.95, skin=(0.8, 0.55, 0.4),
             shirt=(0.8, 0.55, 0.4), pants=(0.1, 0.25, 0.8), shoes=(0.1, 0.25, 0.8), long_pants=False,
             extras={"head": [part("Mask", "sphere", "Cloth", (0.1, 0.25, 0.8), (0, 0.005, 0), (0.27, 0.27, 0.27)),
                              part("MaskStripe", "box", "Cloth", (0.95, 0.85, 0.2), (0, 0.07, 0.03), (0.03, 0.12, 0.25))],
                     "hips": [part("ChampBelt", "box", "Metal", (0.95, 0.78, 0.2), (0, 0.1, 0), (0.46, 0.09, 0.3))],
                     "eyes": (0.95, 0.95, 0.95)}),
        Look("viking", "Viking", height=1.03, width=1.15, limbs=1.15, skin=(0.95, 0.78, 0.68), shirt=(0.45, 0.32, 0.2),
             pants=(0.3, 0.35, 0.25), shoes=(0.3, 0.2, 0.12),
             extras={"head": [part("Helmet", "sphere", "Metal", (0.7, 0.7, 0.72), (0, 0.05, 0), (0.28, 0.2, 0.28)),
                              part("LeftHorn", "cone", "Plastic", (0.95, 0.92, 0.8), (-0.13, 0.1, 0), (0.05, 0.14, 0.05),
                                   rot=(0, 0, 50)),
                              part("RightHorn", "cone", "Plastic", (0.95, 0.92, 0.8), (0.13, 0.1, 0), (0.05, 0.14, 0.05),
                                   rot=(0, 0, -50)),
                              part("Beard", "box", "Hair", (0.85, 0.45, 0.15), (0, -0.07, 0.1), (0.2, 0.16, 0.08))],
                     "chest": [part("Fur", "box", "Hair", (0.55, 0.45, 0.35), (0, 0.88, 0), (0.44, 0.1, 0.28))]}),
    ]


def hitboxes():
    def box(name, center, size):
        return {"name": name, "layer": "HitBox", "position": r3(center),
                "components": [{"type": "BoxCollider", "enabled": False, "IsTrigger": True, "Size": r3(size)}]}

    # In front of the fighter (forward is +z): fists at chest height and arm's reach, the kick low,
    # the jump kick mid, the uppercut high. The clips switch their colliders on at the moment of contact.
    return {
        "comment": "Generated by tools/gen_anim_assets.py. Children: [0] fists, [1] kick, [2] jump kick, [3] uppercut.",
        "name": "HitBoxes",
        "layer": "HitBox",
        "components": [{"type": "PhysicsBody", "Mass": 1, "IsKinematic": True, "UseGravity": False}],
        "children": [box("Fists", (0, 1.3, 0.75), (0.55, 0.4, 0.55)),
                     box("Kick", (0, 0.55, 0.8), (0.5, 0.5, 0.65)),
                     box("JumpKick", (0, 1.05, 0.9), (0.6, 0.7, 0.8)),
                     box("Uppercut", (0, 1.75, 0.55), (0.5, 0.6, 0.5))],
    }


def viewer_scene(names):
    objs = [
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 1.5, -4.5], "rotation": [8, 0, 0],
         "components": [{"type": "Camera"}]},
        {"name": "Sun", "rotation": [50, -30, 0], "components": [{"type": "DirectionalLight"}]},
        {"name": "Floor", "components": [{"type": "MeshRenderer", "Mesh": "plane", "Material": "Floor"}]},
    ]
    for i, n in enumerate(names):
        x = (i - (len(names) - 1) / 2) * 1.2
        objs.append({"name": "Viewer " + n, "position": [round(x, 3), 0, 2], "rotation": [0, 180, 0],
                     "children": [{"template": "characters/" + n}],
                     "components": [{"type": "AnimationGraph", "Controller": "fighter", "Avatar": n},
                                    {"type": "AnimPreview", "Interval": 1.6 + 0.1 * i}]})
    return {"objects": objs}


def main():
    write("anim/fighter.json", fighter_controller())
    write("anim/pad.json", pad_controller())
    names = []
    for lk in looks():
        m = build_model(lk)
        write("characters/%s.json" % lk.name, m)
        write("anim/avatars/%s.json" % lk.name, avatar(m))
        names.append(lk.name)
    write("templates/hitboxes.json", hitboxes())
    write("scenes/anim_viewer.json", viewer_scene(names))
    print("wrote %d models to %s" % (len(names), ASSETS), file=sys.stderr)


if __name__ == "__main__":
    main()
