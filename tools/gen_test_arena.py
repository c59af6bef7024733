# Writes assets/scenes/test_arena.json: the walkable test arena (floor, walls, ramps, steps, a
# ledge, one human and three AI fighters, cameras and the HUD). Edit this script, not the JSON.
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from level_kit import ASSETS as A, box, cameras, hud, human_overrides, touch_controls  # noqa: E402
import level_kit as kit  # noqa: E402

level=[]
level.append(box("Floor",[0,-0.5,0],[40,1,40],"Ground"))
for name,pos,scale in [("WallNorth",[0,1.5,20.5],[42,3,1]),("WallSouth",[0,1.5,-20.5],[42,3,1]),
                       ("WallEastNorth",[20.5,1.5,7],[1,3,26]),("WallEastSouth",[20.5,1.5,-16],[1,3,8]),("WallWest",[-20.5,1.5,0],[1,3,40])]:
    level.append(box(name,pos,scale,"Wall"))
# A gentle and a steep ramp up to a platform, a flight of steps, and a ledge to fall from.
level.append(box("Platform",[10,1.0,10],[8,2,8],"Stone"))
level.append(box("RampGentle",[10,0.84,3.2],[4,0.3,6.3],"Wood",rot=[-18,0,0]))
level.append(box("RampSteep",[10,0.83,15.73],[4,0.3,4],"Wood",rot=[30,0,0]))
for i in range(8):
    h=0.2*(i+1)
    level.append(box("Step%d"%(i+1),[-10,h/2,4+0.45*i],[4,h,0.45],"Stone"))
level.append(box("Ledge",[-10,0.8,9.4],[4,1.6,4],"Stone"))
level.append(box("Crate",[-4,0.5,-6],[1,1,1],"Wood"))
level.append(box("Block",[5,0.4,-8],[3,0.8,2],"Plastic",color=[0.2,0.5,0.9]))

# Props and hazards: loose crates and barrels, breakable fences and vases, medkits, a pond, the
# drop-off through the gap in the east wall with its kill volume, and a car looping the south-west.
props=(kit.crate("Crate 1",[2,0,0])+kit.crate("Crate 2",[-2,0,1],yaw=20)+kit.crate("Crate 3",[7,0,-3])+
       kit.barrel("Barrel 1",[3,0,3])+kit.barrel("Barrel 2",[-6,0,-8])+
       kit.fence("Fence 1",[6,0,-12])+kit.fence("Fence 2",[8.1,0,-12])+
       kit.vase("Vase 1",[-3,0,3.5])+kit.vase("Vase 2",[6,0,1])+
       kit.medkit("Medkit 1",[-6,0,0])+kit.medkit("Medkit 2",[14,0,-4])+
       kit.water("Pond",[-14,0.12,-3],[6,6])+
       kit.kill_volume("EdgeKillVolume",[31,-4,0],[20,5,40])+
       kit.car("Car",[[-17,0,-17],[-6,0,-17],[-6,0,-12.5],[-17,0,-12.5]],speed=5)+
       kit.level_bounds())

objects=cameras()+[
 {"name":"Level","children":level},
 {"name":"Props","children":props},
 {"template":"fighter_human","id":"human","name":"Player","position":[0,0,-2],"overrides":human_overrides()},
 {"name":"Characters","children":[
   {"template":"fighter_ai","name":"AI Ninja","position":[-4,0,6],"rotation":[0,180,0],"overrides":{"":{"Player":{"CharSelect":1}}}},
   {"template":"fighter_ai","name":"AI Robot","position":[4,0,6],"rotation":[0,200,0],"overrides":{"":{"Player":{"CharSelect":3}}}},
   {"template":"fighter_ai","name":"AI Viking","position":[0,0,9],"rotation":[0,180,0],"overrides":{"":{"Player":{"CharSelect":4}}}}]},
 hud(),
 touch_controls(),
 # Slow motion needs the post-effect volume (its tint) and the object tagged "SlowMoSnd".
 {"name":"PostEffects","components":[{"type":"PostEffectVolume"}]},
 {"name":"SlowMoSnd","tag":"SlowMoSnd","components":[{"type":"SoundSource","Clip":"slowmo","Volume":0.8}]},
 {"name":"Dynamite","children":[
   {"template":"dynamite","name":"Dynamite 1","position":[1.5,0.2,1]},
   {"template":"dynamite","name":"Dynamite 2","position":[-5,0.2,-3],"rotation":[0,40,0]}]},
]
json.dump({"comment":"A walkable test arena: floor, walls, ramps, steps, a ledge, one human and three AI fighters standing still.","objects":objects},
          open(A+'scenes/test_arena.json','w'),indent=1)
