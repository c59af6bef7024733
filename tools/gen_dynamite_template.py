# Writes assets/templates/dynamite.json: a throwable bundle of three sticks with a wick; lit by a
# blow or by striking something at speed after a throw, it burns for a few seconds and explodes.
# The blast is an inactive child that the explosion detaches. Edit this script, not the JSON.
import json
import os

A = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'assets') + '/'

BURN_SECONDS = 3
BLAST_RADIUS = 3.2
STICK = [0.1, 0.36, 0.1]


def look(name, mesh, pos, scale, color, material="Plastic", shadows=True):
    return {"name": name, "position": pos, "scale": scale,
            "components": [{"type": "MeshRenderer", "Mesh": mesh, "Material": material, "Color": color,
                            "CastShadows": shadows}]}


sticks = [look("Stick%d" % (i + 1), "cylinder", [x, 0, 0], STICK, [0.78, 0.1, 0.08]) for i, x in enumerate([-0.1, 0, 0.1])]
# Paper ends of the sticks, lighter than the wrapping.
ends = [look("End%d" % (i + 1), "cylinder", [x, 0.181, 0], [0.085, 0.004, 0.085], [0.92, 0.85, 0.7]) for i, x in enumerate([-0.1, 0, 0.1])]
tape = [look("Tape%d" % (i + 1), "box", [0, y, 0], [0.315, 0.045, 0.115], [0.12, 0.12, 0.13]) for i, y in enumerate([-0.1, 0.1])]
fuse = look("Fuse", "cylinder", [0, 0.23, 0], [0.018, 0.1, 0.018], [0.25, 0.22, 0.18], material="Default")

wick = {"name": "Wick", "active": False, "position": [0, 0.29, 0], "components": [
    {"type": "ParticleEffect", "Preset": "Wick", "PlayOnAwake": True, "Loop": True},
    {"type": "SoundSource", "Clip": "wick", "PlayOnEnable": True, "Loop": True, "Spatial": True, "Volume": 0.6}]}

blast = {"name": "Blast", "active": False, "layer": "Trigger", "components": [
    {"type": "SphereCollider", "IsTrigger": True, "Radius": BLAST_RADIUS},
    {"type": "Explosion", "Dynamite": "@dynamite"},
    {"type": "Slowmo"},
    {"type": "ParticleEffect", "Preset": "Blast", "PlayOnAwake": True, "Scale": 1.6},
    {"type": "SoundSource", "Clip": "blast", "PlayOnEnable": True, "Spatial": True}],
    "children": [
        {"name": "Sparks", "components": [{"type": "ParticleEffect", "Preset": "HitSparks", "PlayOnAwake": True, "Scale": 2.5}]},
        {"name": "Smoke", "components": [{"type": "ParticleEffect", "Preset": "Blast", "PlayOnAwake": True, "Scale": 2.4,
                                          "Tint": [0.35, 0.33, 0.32, 0.8], "EmissionMultiplier": 0.4}]}]}

dynamite = {
    "comment": "Dynamite: grab, throw or strike it to light the wick; it explodes %g s later, hurting and flinging "
               "everything within %g m." % (BURN_SECONDS, BLAST_RADIUS),
    "name": "Dynamite", "id": "dynamite", "layer": "Props",
    "components": [
        # Heavier than real sticks: a fist's fixed impulse would send a light charge across the arena.
        {"type": "PhysicsBody", "Mass": 3, "AngularDrag": 0.2},
        {"type": "BoxCollider", "Size": [0.32, 0.4, 0.12]},
        {"type": "Grabbed"},
        {"type": "HitPhysic", "SpeedToBullet": 5, "NeedGuaranteedHit": True, "Breakable": False},
        {"type": "Dynamite", "TimeToExplode": BURN_SECONDS, "Explosion": "./Blast", "Wick": "./Wick"}],
    "children": sticks + ends + tape + [fuse, wick, blast],
}

json.dump(dynamite, open(A + 'templates/dynamite.json', 'w'), indent=1)
