# Writes the prop and hazard templates of assets/templates/: crate, barrel, breakable fence and
# vase (each with its broken version and debris), medkit, water surface and its splash, kill volume
# and car. Looks are built from primitives. Edit this script, not the JSON; level generators place
# these through the "props and hazards" section of tools/level_kit.py.
import json
import os

A = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'assets') + '/'


def mesh(name, mesh_, mat, pos=(0, 0, 0), scale=(1, 1, 1), rot=None, color=None):
    o = {"name": name, "position": list(pos), "scale": list(scale),
         "components": [{"type": "MeshRenderer", "Mesh": mesh_, "Material": mat}]}
    if rot: o["rotation"] = list(rot)
    if color: o["components"][0]["Color"] = color
    return o


def piece(name, pos, size, mat, color=None, mass=1.5, rot=None):
    """One piece of debris: a small dynamic box that removes itself 2 to 5 s after the break."""
    o = {"name": name, "layer": "Props", "position": list(pos), "components": [
        {"type": "PhysicsBody", "Mass": mass, "AngularDrag": 0.5},
        {"type": "BoxCollider", "Size": list(size)},
        {"type": "DebrisOff", "TimeToDest": 0}],
        "children": [mesh("Look", "box", mat, scale=size, color=color)]}
    if rot: o["rotation"] = list(rot)
    return o


def broken(pieces, sound="break"):
    """The inactive broken version: its pieces, a break sound, and a clean-up of what is left."""
    return {"name": "Broken", "active": False, "components": [
        {"type": "SoundSource", "Clip": sound, "PlayOnEnable": True, "Spatial": True},
        {"type": "DebrisOff", "TimeToDest": 6}], "children": pieces}


WOOD = [0.62, 0.42, 0.22]
WOOD_DARK = [0.45, 0.29, 0.14]

# A crate: breaks into four planks when it strikes a fighter as a bullet.
S = 0.7
crate = {
    "comment": "A wooden crate fighters pick up and throw; breaks into planks on a fighter.",
    "name": "Crate", "layer": "Props",
    "components": [
        {"type": "PhysicsBody", "Mass": 2, "AngularDrag": 0.2},
        {"type": "BoxCollider", "Size": [S, S, S]},
        {"type": "Grabbed"},
        {"type": "HitPhysic", "SpeedToBullet": 5, "PushForceMultiplier": 1, "Breakable": True,
         "BreakObj": "./Broken", "Debris": ["./Broken/Plank%d" % i for i in range(4)]}],
    "children": [
        mesh("Look", "box", "Wood", scale=[S, S, S], color=WOOD),
        mesh("BandTop", "box", "Wood", pos=[0, S * 0.36, 0], scale=[S * 1.02, 0.08, S * 1.02], color=WOOD_DARK),
        mesh("BandBottom", "box", "Wood", pos=[0, -S * 0.36, 0], scale=[S * 1.02, 0.08, S * 1.02], color=WOOD_DARK),
        broken([piece("Plank%d" % i, [(-1) ** i * 0.17, (i // 2 - 0.5) * 0.3, 0], [0.3, 0.12, 0.66], "Wood", WOOD, mass=1.2)
                for i in range(4)])]}

# A barrel: heavy, rolls, hits harder, does not break.
barrel = {
    "comment": "A metal barrel fighters pick up and throw; knocks back harder, never breaks.",
    "name": "Barrel", "layer": "Props",
    "components": [
        {"type": "PhysicsBody", "Mass": 3, "AngularDrag": 0.3},
        {"type": "CapsuleCollider", "Radius": 0.33, "Height": 0.95},
        {"type": "Grabbed"},
        {"type": "HitPhysic", "SpeedToBullet": 5, "PushForceMultiplier": 1.5, "Breakable": False}],
    "children": [
        mesh("Look", "cylinder", "Metal", scale=[0.66, 0.9, 0.66], color=[0.15, 0.45, 0.75]),
        mesh("RimTop", "cylinder", "Metal", pos=[0, 0.3, 0], scale=[0.7, 0.06, 0.7], color=[0.6, 0.6, 0.62]),
        mesh("RimBottom", "cylinder", "Metal", pos=[0, -0.3, 0], scale=[0.7, 0.06, 0.7], color=[0.6, 0.6, 0.62])]}


def scenery(name, comment, solid_size, solid_center, trigger_size, look, pieces, by_punch, need_break):
    """Fixed breakable scenery: a kinematic body (so that blasts and hit boxes meet its trigger),
    a solid collider that flying props strike, and a slightly larger trigger."""
    return {"comment": comment, "name": name, "layer": "Props",
            "components": [
                {"type": "PhysicsBody", "IsKinematic": True, "UseGravity": False},
                {"type": "BoxCollider", "Size": solid_size, "Center": solid_center},
                {"type": "BoxCollider", "IsTrigger": True, "Size": trigger_size, "Center": solid_center},
                {"type": "Props_Break", "BreakedProp": "./Broken", "BreakByPunch": by_punch, "NeedBreak": need_break}],
            "children": look + [broken(pieces)]}


# A fence section, 2 m wide and chest high: flying props and blasts break it, blows do not.
fence = scenery(
    "Fence", "A fence section: breaks under flying props and blasts.",
    [2.0, 1.3, 0.16], [0, 0.65, 0], [2.1, 1.45, 0.4],
    [mesh("PostL", "box", "Wood", pos=[-0.95, 0.7, 0], scale=[0.14, 1.4, 0.14], color=WOOD_DARK),
     mesh("PostR", "box", "Wood", pos=[0.95, 0.7, 0], scale=[0.14, 1.4, 0.14], color=WOOD_DARK),
     mesh("RailTop", "box", "Wood", pos=[0, 1.05, 0], scale=[2.0, 0.14, 0.08], color=WOOD),
     mesh("RailBottom", "box", "Wood", pos=[0, 0.45, 0], scale=[2.0, 0.14, 0.08], color=WOOD)] +
    [mesh("Picket%d" % i, "box", "Wood", pos=[-0.7 + 0.35 * i, 0.65, 0.06], scale=[0.16, 1.2, 0.04], color=WOOD)
     for i in range(5)],
    [piece("Rail%d" % i, [0, 0.45 + 0.6 * i, 0], [1.9, 0.14, 0.08], "Wood", WOOD, mass=1.5) for i in range(2)] +
    [piece("Picket%d" % i, [-0.7 + 0.7 * i, 0.65, 0.06], [0.16, 1.2, 0.04], "Wood", WOOD, mass=1.0) for i in range(3)],
    by_punch=False, need_break=False)

# A tall floor vase (an amphora reaching a fighter's fists): a blow breaks it too, and AI
# fighters go for it.
VASE = [0.85, 0.45, 0.3]
vase = scenery(
    "Vase", "A clay vase: breaks under blows, flying props and blasts; AI fighters smash it.",
    [0.6, 1.25, 0.6], [0, 0.62, 0], [0.8, 1.35, 0.8],
    [mesh("Foot", "cylinder", "Stone", pos=[0, 0.08, 0], scale=[0.36, 0.16, 0.36], color=[0.7, 0.35, 0.22]),
     mesh("Body", "sphere", "Stone", pos=[0, 0.58, 0], scale=[0.7, 0.95, 0.7], color=VASE),
     mesh("Neck", "cylinder", "Stone", pos=[0, 1.08, 0], scale=[0.3, 0.3, 0.3], color=VASE),
     mesh("Lip", "cylinder", "Stone", pos=[0, 1.24, 0], scale=[0.4, 0.06, 0.4], color=[0.7, 0.35, 0.22])],
    [piece("Shard%d" % i, [0.15 * ((i % 3) - 1), 0.25 + 0.3 * (i // 3), 0.12 * ((i % 2) * 2 - 1)], [0.24, 0.2, 0.07],
           "Stone", VASE, mass=1.0, rot=[0, 40 * i, 20 * i]) for i in range(8)],
    by_punch=True, need_break=True)

# A medkit: a trigger tagged "Medkit"; the model hides for 20 s once taken.
medkit = {
    "comment": "A medkit: heals whoever touches it by 30 and comes back 20 s later.",
    "name": "Medkit", "tag": "Medkit", "layer": "Trigger",
    "components": [
        {"type": "SphereCollider", "IsTrigger": True, "Radius": 0.6, "Center": [0, 0.5, 0]},
        {"type": "SoundSource", "Clip": "heal", "Spatial": True},
        {"type": "Items", "TimeToRespawn": 20, "ItemModel": "./Model", "HealSnd": "heal"}],
    "children": [{"name": "Model", "position": [0, 0.5, 0], "components": [{"type": "Rotator", "DegreesPerSecond": [0, 90, 0]}],
                  "children": [
                      mesh("Case", "box", "Plastic", scale=[0.55, 0.4, 0.3], color=[0.95, 0.95, 0.95]),
                      mesh("CrossH", "box", "Plastic", pos=[0, 0, 0.16], scale=[0.32, 0.1, 0.02], color=[0.9, 0.1, 0.1]),
                      mesh("CrossV", "box", "Plastic", pos=[0, 0, 0.16], scale=[0.1, 0.32, 0.02], color=[0.9, 0.1, 0.1]),
                      mesh("CrossHBack", "box", "Plastic", pos=[0, 0, -0.16], scale=[0.32, 0.1, 0.02], color=[0.9, 0.1, 0.1]),
                      mesh("CrossVBack", "box", "Plastic", pos=[0, 0, -0.16], scale=[0.1, 0.32, 0.02], color=[0.9, 0.1, 0.1])]}]}

splash = {
    "comment": "The splash of a fighter landing in water; removes itself.",
    "name": "WaterSplash", "components": [
        {"type": "ParticleEffect", "Preset": "Splash", "PlayOnAwake": True},
        {"type": "SoundSource", "Clip": "splash", "PlayOnEnable": True, "Spatial": True},
        {"type": "RemoveAfter", "Seconds": 2.0}]}

# A water surface 1 x 1 (placements scale it): the trigger reaches 1.1 m below and above the
# surface, so the hip bone of a fighter wading into a shallow pond meets it as well as a ragdoll's
# falling in.
water = {
    "comment": "A water surface, 1 x 1 before scaling: a living fighter's hip bone entering it splashes.",
    "name": "Water", "layer": "Water",
    "components": [
        {"type": "BoxCollider", "IsTrigger": True, "Size": [1, 2.2, 1], "Navigation": False},
        {"type": "WaterTrigger", "Splash": {"template": "water_splash"}}],
    "children": [{"name": "Surface", "scale": [1, 0.02, 1], "components": [
        {"type": "MeshRenderer", "Mesh": "box", "Material": "Water", "CastShadows": False}]}]}

kill_volume = {
    "comment": "A kill volume, 1 x 1 x 1 before scaling: a fighter whose hip bone enters it is knocked out.",
    "name": "KillVolume", "layer": "Trigger",
    "components": [{"type": "BoxCollider", "IsTrigger": True, "Size": [1, 1, 1], "Navigation": False},
                   {"type": "DieTrigger"}]}

# A car: a kinematic body driven round its loop; its trigger, a little larger than the body,
# knocks out any fighter it touches.
CAR = [0.85, 0.15, 0.12]
car = {
    "comment": "A car that drives a closed loop of waypoints (CarLoopMover.Waypoints, set per placement) and knocks out fighters it touches.",
    "name": "Car", "layer": "Default",
    "components": [
        {"type": "PhysicsBody", "IsKinematic": True, "UseGravity": False},
        {"type": "BoxCollider", "Size": [1.8, 1.0, 3.8], "Center": [0, 0.75, 0], "Navigation": False},
        {"type": "BoxCollider", "IsTrigger": True, "Size": [2.1, 1.4, 4.2], "Center": [0, 0.8, 0], "Navigation": False},
        {"type": "CarHit"},
        {"type": "CarLoopMover", "Speed": 6, "TurnSpeed": 120},
        {"type": "SoundSource", "Clip": "geyser", "Loop": True, "PlayOnEnable": False, "Spatial": True, "Volume": 0.3}],
    "children": [
        mesh("Body", "box", "Plastic", pos=[0, 0.65, 0], scale=[1.8, 0.6, 3.8], color=CAR),
        mesh("Cabin", "box", "Glass", pos=[0, 1.2, -0.3], scale=[1.6, 0.55, 1.9], color=[0.55, 0.75, 0.9]),
        mesh("LightL", "box", "Glow", pos=[-0.6, 0.7, 1.91], scale=[0.35, 0.15, 0.02], color=[1, 0.95, 0.7]),
        mesh("LightR", "box", "Glow", pos=[0.6, 0.7, 1.91], scale=[0.35, 0.15, 0.02], color=[1, 0.95, 0.7])] +
        [mesh("Wheel%d" % i, "cylinder", "Rubber", pos=[x, 0.35, z], scale=[0.7, 0.3, 0.7], rot=[0, 0, 90], color=[0.1, 0.1, 0.1])
         for i, (x, z) in enumerate([(-0.95, 1.2), (0.95, 1.2), (-0.95, -1.2), (0.95, -1.2)])]}

for fname, t in [("prop_crate", crate), ("prop_barrel", barrel), ("prop_fence", fence), ("prop_vase", vase),
                 ("prop_medkit", medkit), ("water_splash", splash), ("prop_water", water),
                 ("prop_kill_volume", kill_volume), ("prop_car", car)]:
    json.dump(t, open(A + 'templates/%s.json' % fname, 'w'), indent=1)
