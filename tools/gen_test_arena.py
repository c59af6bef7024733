# Writes assets/scenes/test_arena.json: the walkable test arena (floor, walls, ramps, steps, a
# ledge, one human and three AI fighters, cameras and the HUD). Edit this script, not the JSON.
import json
import os

A = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'assets') + '/'
def box(name, pos, scale, mat="Floor", rot=None, color=None, layer=None):
    o={"name":name,"position":pos,"scale":scale,"components":[
        {"type":"BoxCollider"},
        {"type":"MeshRenderer","Mesh":"box","Material":mat}]}
    if rot: o["rotation"]=rot
    if color: o["components"][1]["Color"]=color
    o["layer"]=layer or "Ground"
    return o
def rect(amin,amax,pivot,off,size):
    return {"type":"UiRect","AnchorMin":amin,"AnchorMax":amax,"Pivot":pivot,"Offset":off,"Size":size}
def bar(name, id_, y, color):
    return {"name":name,"components":[rect([0,1],[0,1],[0,1],[40,y],[420,34]),
              {"type":"Image","Color":"#000000a0","Shape":"RoundedRect","Rounding":10,"RaycastTarget":False}],
            "children":[{"name":"Fill","id":id_,"components":[rect([0,0],[1,1],[0.5,0.5],[0,0],[-8,-8]),
              {"type":"Image","Color":color,"Shape":"RoundedRect","Rounding":8,"FillMethod":"Horizontal","RaycastTarget":False}]}]}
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

objects=[
 {"name":"Sun","rotation":[50,-30,0],"components":[{"type":"DirectionalLight"}]},
 {"name":"Main Camera","id":"main_camera","tag":"MainCamera","position":[0,3,-6],"components":[{"type":"Camera"}]},
 {"name":"PlayerFollowCamera","components":[{"type":"FollowCameraRig","Follow":"@human/CameraRoot","Camera":"@main_camera",
    "CameraDistance":4,"ShoulderOffset":[0.6,0.2,0],"BodyDamping":[0.1,0.3,0.2],"IgnoreTag":"Hittable"}]},
 {"name":"Level","children":level},
 {"template":"fighter_human","id":"human","name":"Player","position":[0,0,-2],
  "overrides":{"":{"Player":{"PlayerUI":"@hud","Controls":"@touch","HPBar":"@hp_fill","StaminaBar":"@stamina_fill","LivesBar":"@lives"},
                   "ForCamRotate":{"rotatingPanel":["@camera_panel"]}}}},
 {"name":"Characters","children":[
   {"template":"fighter_ai","name":"AI Ninja","position":[-4,0,6],"rotation":[0,180,0],"overrides":{"":{"Player":{"CharSelect":1}}}},
   {"template":"fighter_ai","name":"AI Robot","position":[4,0,6],"rotation":[0,200,0],"overrides":{"":{"Player":{"CharSelect":3}}}},
   {"template":"fighter_ai","name":"AI Viking","position":[0,0,9],"rotation":[0,180,0],"overrides":{"":{"Player":{"CharSelect":4}}}}]},
 {"name":"HUD","components":[{"type":"Canvas","ReferenceResolution":[1920,1080],"SortOrder":0}],"children":[
   {"name":"PlayerHUD","id":"hud","components":[rect([0,0],[1,1],[0.5,0.5],[0,0],[0,0])],"children":[
     bar("Health","hp_fill",-40,"#e0403a"),
     bar("Stamina","stamina_fill",-84,"#f2c230"),
     {"name":"Lives","id":"lives","components":[rect([0,1],[0,1],[0,1],[40,-128],[300,50]),
        {"type":"Text","Text":"5","FontSize":40,"Alignment":"MiddleLeft","Color":"#ffffff"}]}]}]},
 {"name":"TouchControls","id":"touch","components":[{"type":"Canvas","ReferenceResolution":[1920,1080],"SortOrder":1}],"children":[
   {"name":"CameraPanel","id":"camera_panel","components":[rect([0.4,0],[1,0.85],[0.5,0.5],[0,0],[0,0]),
      {"type":"Image","Color":"#ffffff00","RaycastTarget":True},{"type":"Rotation_Panel"}]},
   {"name":"Joystick","components":[rect([0,0],[0,0],[0.5,0.5],[260,260],[320,320]),
      {"type":"Image","Color":"#ffffff30","Shape":"Circle","RaycastTarget":True},
      {"type":"Joystick","Control":"@human"}]},
   {"name":"JumpButton","components":[rect([1,0],[1,0],[0.5,0.5],[-200,200],[170,170]),
      {"type":"Image","Color":"#ffffff50","Shape":"Circle"},
      {"type":"HoldButton","OnPressTargets":["@human"],"OnPressCalls":["ControlInput.JumpInput"],"OnPressArgs":["true"],
       "OnReleaseTargets":["@human"],"OnReleaseCalls":["ControlInput.JumpInput"],"OnReleaseArgs":["false"]}]},
   {"name":"SprintButton","components":[rect([1,0],[1,0],[0.5,0.5],[-400,140],[140,140]),
      {"type":"Image","Color":"#ffffff40","Shape":"Circle"},
      {"type":"HoldButton","OnPressTargets":["@human"],"OnPressCalls":["ControlInput.SprintInput"],"OnPressArgs":["true"],
       "OnReleaseTargets":["@human"],"OnReleaseCalls":["ControlInput.SprintInput"],"OnReleaseArgs":["false"]}]}]}
]
json.dump({"comment":"A walkable test arena: floor, walls, ramps, steps, a ledge, one human and three AI fighters standing still.","objects":objects},
          open(A+'scenes/test_arena.json','w'),indent=1)
