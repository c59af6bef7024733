# Writes assets/scenes/test_arena.json: the walkable test arena (floor, walls, ramps, steps, a
# ledge, one human and three AI fighters, cameras and the HUD). Edit this script, not the JSON.
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from level_kit import ASSETS as A, box, cameras, hud, human_overrides, touch_controls  # noqa: E402

level=[]
level.append(box("Floor",[0,-0.5,0],[40,1,40],"Ground"))
for name,pos,scale in [("WallNorth",[0,1.5,20.5],[42,3,1]),("WallSouth",[0,1.5,-20.5],[42,3,1]),
                       ("WallEast",[20.5,1.5,0],[1,3,40]),("WallWest",[-20.5,1.5,0],[1,3,40])]:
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

objects=cameras()+[
 {"name":"Level","children":level},
 {"template":"fighter_human","id":"human","name":"Player","position":[0,0,-2],"overrides":human_overrides()},
 {"name":"Characters","children":[
   {"template":"fighter_ai","name":"AI Ninja","position":[-4,0,6],"rotation":[0,180,0],"overrides":{"":{"Player":{"CharSelect":1}}}},
   {"template":"fighter_ai","name":"AI Robot","position":[4,0,6],"rotation":[0,200,0],"overrides":{"":{"Player":{"CharSelect":3}}}},
   {"template":"fighter_ai","name":"AI Viking","position":[0,0,9],"rotation":[0,180,0],"overrides":{"":{"Player":{"CharSelect":4}}}}]},
 hud(),
 touch_controls(),
]
json.dump({"comment":"A walkable test arena: floor, walls, ramps, steps, a ledge, one human and three AI fighters standing still.","objects":objects},
          open(A+'scenes/test_arena.json','w'),indent=1)
