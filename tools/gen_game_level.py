# Writes assets/scenes/Game.json, the first level: a walled plaza on a harbour pier at sunset, with
# a raised stage and its ramps in the middle, container stacks and low walls for cover, props and
# hazards (crates, barrels, fences, vases, medkits, dynamite, a flooded dock, a car looping the
# stage, the open pier edge over the sea with its kill volume), the human and five AI fighters,
# eight spawn points, patrol checkpoints, the match manager, spawner, start timer and countdown,
# music, cameras, HUD, touch controls and the pause and result screens.
# Also writes assets/templates/portal_fx.json (the respawn portal). Edit this script, not the JSON.
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import level_kit as kit  # noqa: E402
from level_kit import ASSETS as A, box  # noqa: E402

HALF = 24  # the plaza is 48 x 48 m inside its walls

# --- colours of this level: warm terracotta ground, teal walls, bright containers -------------
TILE_A = [0.78, 0.47, 0.33]
TILE_B = [0.70, 0.40, 0.29]
WALL = [0.16, 0.42, 0.45]
WALL_CAP = [0.93, 0.87, 0.72]
STAGE = [0.36, 0.33, 0.40]
RAMP = [0.55, 0.38, 0.24]
CONTAINERS = [[0.86, 0.24, 0.18], [0.15, 0.45, 0.78], [0.95, 0.70, 0.12], [0.20, 0.62, 0.40]]

# Roofs: every top a fighter can be knocked onto but not walk down from is pitched steeper than a
# fighter can stand on (45 degrees), so a ragdoll or a fighter landing there slides off, and the
# navigation mesh has no island up there to strand an AI fighter on.
ROOF_PITCH = 50
ROOF_THICKNESS = 0.12
ROOF_EAVE = 0.15  # how far the roof reaches past the edge it sits on


def roof(name, centre, top, width, length, along, mat, color):
    """A gable roof over the box top at height `top` (width across the ridge, length along it;
    ridge along "x" or "z"): two thin slabs and a solid core that fills the gable ends."""
    t = math.radians(ROOF_PITCH)
    half = width / 2
    rise = half * math.tan(t)
    slope = half / math.cos(t) + ROOF_EAVE
    parts = []
    for side in (1, -1):
        # Middle of the slab's upper face, then half its thickness down along the face's normal.
        across = side * (math.cos(t) * slope / 2 - math.sin(t) * ROOF_THICKNESS / 2)
        y = top + rise - math.sin(t) * slope / 2 - math.cos(t) * ROOF_THICKNESS / 2
        if along == "z":
            pos, scale, rot = [centre[0] + across, y, centre[1]], [slope, ROOF_THICKNESS, length + 2 * ROOF_EAVE], [0, 0, -side * ROOF_PITCH]
        else:
            pos, scale, rot = [centre[0], y, centre[1] + across], [length + 2 * ROOF_EAVE, ROOF_THICKNESS, slope], [side * ROOF_PITCH, 0, 0]
        parts.append(box("%sRoof%s" % (name, "A" if side > 0 else "B"), pos, scale, mat, rot=rot, color=color))
    core = width / math.sqrt(2)
    if along == "z":
        parts.append(box(name + "RoofCore", [centre[0], top, centre[1]], [core, core, length], mat, rot=[0, 0, 45], color=color))
    else:
        parts.append(box(name + "RoofCore", [centre[0], top, centre[1]], [length, core, core], mat, rot=[45, 0, 0], color=color))
    return parts


level = []
# A tiled ground: large squares in two shades, so distance and motion read well from the camera.
TILE = 8
for ix in range(-HALF, HALF, TILE):
    for iz in range(-HALF, HALF, TILE):
        shade = TILE_A if ((ix + iz) // TILE) % 2 == 0 else TILE_B
        level.append(box("Tile_%d_%d" % (ix, iz), [ix + TILE / 2, -0.5, iz + TILE / 2], [TILE, 1, TILE], "Cloth", color=shade))

# The perimeter: tall walls with a pale cap, and corner towers.
# The south wall has a gap over the harbour (x from -15 to -9): fighters knocked through it fall
# into the sea, where the kill volume takes them.
GAP = (-15, -9)
south_w = (GAP[0] - (-HALF - 1.5), (HALF + 1.5) - GAP[1])
for name, pos, scale in [("WallNorth", [0, 2, HALF + 0.75], [2 * HALF + 3, 4, 1.5]),
                         ("WallSouthWest", [-HALF - 1.5 + south_w[0] / 2, 2, -HALF - 0.75], [south_w[0], 4, 1.5]),
                         ("WallSouthEast", [GAP[1] + south_w[1] / 2, 2, -HALF - 0.75], [south_w[1], 4, 1.5]),
                         ("WallEast", [HALF + 0.75, 2, 0], [1.5, 4, 2 * HALF]),
                         ("WallWest", [-HALF - 0.75, 2, 0], [1.5, 4, 2 * HALF])]:
    level.append(box(name, pos, scale, "Cloth", color=WALL))
    # A pitched coping rather than a flat cap: fighters knocked up there slide back down (or over,
    # into the harbour).
    along = "x" if scale[0] > scale[2] else "z"
    level += roof(name + "Cap", [pos[0], pos[2]], 4, min(scale[0], scale[2]), max(scale[0], scale[2]), along, "Cloth", WALL_CAP)
for sx in (-1, 1):
    for sz in (-1, 1):
        name = "Tower_%d_%d" % (sx, sz)
        level.append(box(name, [sx * (HALF + 0.75), 3, sz * (HALF + 0.75)], [3, 6, 3], "Cloth", color=WALL_CAP))
        level += roof(name, [sx * (HALF + 0.75), sz * (HALF + 0.75)], 6, 3, 3, "z", "Cloth", WALL)

# The central stage with two ramps (east and west) and a low rail on its open sides.
level.append(box("Stage", [0, 0.6, 0], [10, 1.2, 8], "Cloth", color=STAGE))
level.append(box("StageRim", [0, 1.25, 0], [10.2, 0.1, 8.2], "Cloth", color=WALL_CAP))
STAGE_TOP = 1.3
for sx, name in ((1, "RampEast"), (-1, "RampWest")):
    # 1.2 m up over about 4.6 m: a 15 degree slope.
    # Rising towards the stage: a positive turn about z lifts the +x end.
    level.append(box(name, [sx * 7.2, 0.55, 0], [4.8, 0.3, 4], "Wood", rot=[0, 0, -sx * 15], color=RAMP))
for sz, name in ((1, "RailNorth"), (-1, "RailSouth")):
    level.append(box(name, [0, 1.55, sz * 3.9], [10, 0.5, 0.2], "Metal", color=[0.85, 0.85, 0.88]))

# Container stacks: cover in each quadrant, off the lines from the spawn points to the middle.
containers = [([-15, 1.3, -7], [2.6, 2.6, 6], 0), ([-7, 1.3, -15], [6, 2.6, 2.6], 1),
              ([15, 1.3, 7], [2.6, 2.6, 6], 2), ([15, 3.9, 7], [2.6, 2.6, 6], 3),
              ([7, 1.3, -15], [6, 2.6, 2.6], 1), ([-7, 1.3, 15], [6, 2.6, 2.6], 3)]
for i, (pos, scale, c) in enumerate(containers):
    level.append(box("Container%d" % (i + 1), pos, scale, "Metal", color=CONTAINERS[c]))
    top = pos[1] + scale[1] / 2
    # A container under another one has no top to stand on; the others carry a tarpaulin roof.
    covered = any(p[0] == pos[0] and p[2] == pos[2] and p[1] > pos[1] for p, _, _ in containers)
    if not covered:
        along = "x" if scale[0] > scale[2] else "z"
        level += roof("Container%d" % (i + 1), [pos[0], pos[2]], top, min(scale[0], scale[2]), max(scale[0], scale[2]), along,
                      "Cloth", [0.30, 0.30, 0.34])
# Low walls to duck behind and pillars that break the lines of sight.
for i, (pos, scale) in enumerate([([-2, 0.5, -21], [5, 1, 0.8]), ([12, 0.5, 20], [5, 1, 0.8]),
                                  ([-20, 0.5, 12], [0.8, 1, 5]), ([20, 0.5, -12], [0.8, 1, 5])]):
    level.append(box("LowWall%d" % (i + 1), pos, scale, "Cloth", color=WALL_CAP))
for i, (x, z) in enumerate([(-8, 8), (8, -8), (-8, -7), (9, 8)]):
    level.append(box("Pillar%d" % (i + 1), [x, 1.75, z], [1.2, 3.5, 1.2], "Cloth", color=WALL))
# Bollards along the north and south walls: small details that set the pier apart.
for i, x in enumerate(range(-20, 21, 8)):
    for sz in (-1, 1):
        level.append(box("Bollard_%d_%d" % (i, sz), [x, 0.35, sz * (HALF - 1.2)], [0.5, 0.7, 0.5], "Metal",
                         color=[0.95, 0.78, 0.10]))

# The pier beyond the gap: a short jetty with a bollard, then the water far below.
level.append(box("Jetty", [sum(GAP) / 2, -0.5, -HALF - 2.5], [GAP[1] - GAP[0], 1, 5], "Wood", color=RAMP))
level.append(box("JettyBollard", [GAP[0] + 0.6, 0.35, -HALF - 4.4], [0.5, 0.7, 0.5], "Metal", color=[0.95, 0.78, 0.10]))
# The sea is only seen: no collider, so it neither widens the navigation mesh nor stops a fall
# before the kill volume.
level.append({"name": "Sea", "position": [0, -12, -HALF - 30], "scale": [140, 1, 60], "components": [
    {"type": "MeshRenderer", "Mesh": "box", "Material": "Cloth", "Color": [0.10, 0.28, 0.42]}]})
# Painted lanes of the car's loop: a narrow road south of the stage. (Round the whole stage, the
# loop crossed every way to the fight and the car took about half of all knock-outs.)
CAR_LOOP = [[-12, 0, -10], [12, 0, -10], [12, 0, -12.5], [-12, 0, -12.5]]
for i, (pos, scale) in enumerate([([0, 0.005, -10], [25.5, 0.01, 1.6]), ([0, 0.005, -12.5], [25.5, 0.01, 1.6]),
                                  ([-12, 0.005, -11.25], [1.6, 0.01, 4.1]), ([12, 0.005, -11.25], [1.6, 0.01, 4.1])]):
    level.append(box("Lane%d" % (i + 1), pos, scale, "Cloth", color=[0.30, 0.30, 0.34]))

# Props and hazards: crates and barrels to throw, breakable fences and vases, medkits, a flooded
# dock corner, the kill volume under the pier's edge, a car on its road, and the bounds net.
props = (kit.crate("Crate 1", [-4, 0, -7.5]) + kit.crate("Crate 2", [-2.8, 0, -6.7], yaw=25) +
         kit.crate("Crate 3", [10, 0, 15]) + kit.crate("Crate 4", [-17, 0, 5], yaw=10) +
         kit.barrel("Barrel 1", [4, 0, 13]) + kit.barrel("Barrel 2", [-10, 0, -4]) + kit.barrel("Barrel 3", [17, 0, -2]) +
         kit.fence("Fence 1", [-14.5, 0, -21.5]) + kit.fence("Fence 2", [-9.5, 0, -21.5]) +
         kit.fence("Fence 3", [5, 0, 21.5]) +
         kit.vase("Vase 1", [-4.5, STAGE_TOP, 2.5]) + kit.vase("Vase 2", [4.5, STAGE_TOP, -2.5]) + kit.vase("Vase 3", [-16, 0, 12]) +
         kit.medkit("Medkit 1", [0, STAGE_TOP, 0]) + kit.medkit("Medkit 2", [-21, 0, -21]) + kit.medkit("Medkit 3", [21, 0, 21]) +
         kit.water("Dock", [17, 0.12, -7], [6, 5]) +
         kit.kill_volume("SeaKillVolume", [0, -9, -HALF - 14], [80, 4, 24]) +
         kit.car("Car", CAR_LOOP, speed=4) +
         kit.level_bounds())
dynamite = [{"template": "dynamite", "name": "Dynamite %d" % (i + 1), "position": p, "rotation": [0, yaw, 0]}
            for i, (p, yaw) in enumerate([([-1.5, STAGE_TOP + 0.2, 1.5], 0), ([9, 0.2, -4], 40), ([-9, 0.2, 4], 110), ([15, 0.2, 17], 70)])]

# Spawn points around the stage, facing the middle; more than the fighters taking part.
spawn_points = []
for i, (x, z) in enumerate([(-18, -18), (0, -19), (18, -18), (19, 0), (18, 18), (0, 19), (-18, 18), (-19, 0)]):
    yaw = math.degrees(math.atan2(-x, -z))
    spawn_points.append({"name": "SpawnPoint%d" % (i + 1), "id": "sp%d" % i, "position": [x, 0.05, z], "rotation": [0, yaw, 0]})

# Patrol checkpoints for the AI: the corners of the plaza, the ramps and the stage.
checkpoints = [{"name": "Checkpoint%d" % (i + 1), "position": p, "components": [{"type": "Checkpoint"}]}
               for i, p in enumerate([[-10, 0, -18], [10, 0, -18], [20, 0, -8], [20, 0, 8], [10, 0, 19], [-8, 0, 19],
                                      [-20, 0, 8], [-20, 0, -6], [0, STAGE_TOP, 0], [-7, 0, 5], [7, 0, -5]])]

# The fighters: the human outside "Characters", five AI fighters with different models inside.
ai_models = [("AI Ninja", 1), ("AI Robot", 3), ("AI Viking", 4), ("AI Boxer", 2), ("AI Punk", 5)]
ai = [{"template": "fighter_ai", "id": "ai%d" % i, "name": name, "position": [-6 + 3 * i, 0, 6], "rotation": [0, 180, 0],
       "overrides": {"": {"Player": {"CharSelect": model}}}} for i, (name, model) in enumerate(ai_models)]
human = {"template": "fighter_human", "id": "human", "name": "Player", "position": [0, 0, -6],
         "overrides": kit.human_overrides()}

# The level's look: a low warm sun and a sunset sky.
views = kit.cameras()
for o in views:
    for c in o.get("components", []):
        if c["type"] == "DirectionalLight":
            o["rotation"] = [42, -55, 0]
            c.update({"Color": [1.0, 0.83, 0.62, 1], "Intensity": 1.2, "Ambient": [0.58, 0.50, 0.55, 1]})
        if c["type"] == "Camera":
            c.update({"ClearMode": "Sky", "SkyTop": [0.20, 0.26, 0.52, 1], "SkyHorizon": [1.0, 0.62, 0.38, 1],
                      "SkyBottom": [0.35, 0.22, 0.25, 1]})

music = [
    {"name": "Music 1", "id": "music1", "active": False, "components": [
        {"type": "SoundSource", "Clip": "music_harbour", "Group": "Music", "Loop": True, "PlayOnEnable": True, "Volume": 0.7}]},
    {"name": "Music 2", "id": "music2", "active": False, "components": [
        {"type": "SoundSource", "Clip": "music_rooftop", "Group": "Music", "Loop": True, "PlayOnEnable": True, "Volume": 0.7}]},
]

match = [
    {"name": "GameManager", "id": "gm", "components": [kit.match_manager(["@music1", "@music2"])]},
    {"name": "Spawner", "id": "spawner", "components": [
        {"type": "Spawner", "SpawnOnStart": True, "SpawnPoint": ["@sp%d" % i for i in range(len(spawn_points))],
         "Player": "@human", "CharactersOnlevel": 5,
         "Characters": ["@human"] + ["@ai%d" % i for i in range(len(ai))],
         "PortalEffect": {"template": "portal_fx"}, "CameraDamping": [0, 0, 0]}]},
]

objects = views + [
    {"name": "PostEffects", "components": [{"type": "PostEffectVolume"}]},
    {"name": "SlowMoSnd", "tag": "SlowMoSnd", "components": [{"type": "SoundSource", "Clip": "slowmo", "Volume": 0.8}]},
    {"name": "Level", "children": level},
    {"name": "Props", "children": props},
    {"name": "Dynamite", "children": dynamite},
    {"name": "SpawnPoints", "children": spawn_points},
    {"name": "Checkpoints", "children": checkpoints},
] + match + [
    human,
    {"name": "Characters", "children": ai},
    # After the fighters, so that its start freezes them after their own set-up has run.
    {"name": "StartTimer", "id": "start_timer", "components": [{"type": "StartTimer", "Manager": "@gm"}]},
    {"name": "Tracks", "children": music},
    kit.hud(),
    kit.touch_controls(),
    kit.match_screens("@gm"),
    kit.countdown("@start_timer"),
]

json.dump({"comment": "Level 1: a walled harbour plaza at sunset. Written by tools/gen_game_level.py.", "objects": objects},
          open(A + "scenes/Game.json", "w"), indent=1)
json.dump(kit.portal_fx_template(), open(A + "templates/portal_fx.json", "w"), indent=1)
