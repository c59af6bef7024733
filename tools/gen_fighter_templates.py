# Writes assets/templates/fighter.json and its fighter_human / fighter_ai variants and one-shot
# effect and sound templates. Edit this script, not the JSON.
import json
import os

A = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'assets') + '/'
models=['brawler','ninja','cowboy','robot','viking','chef','punk','wrestler']
prices=[0,150,200,250,300,400,500,600]
def bones(o,path=''):
    out=[]
    for ch in o.get('children',[]):
        p=(path+'/' if path else '')+ch['name']
        if any(c['type']=='Ragdoll' for c in ch.get('components',[])): out.append(p)
        out+=bones(ch,p)
    return out
children=[]
names=[]
for m in models:
    d=json.load(open(A+'characters/%s.json'%m))
    ov={}
    for b in bones(d):
        ov[b]={"layer":"Ragdoll","Ragdoll":{"RootController":"@fighter"}}
    children.append({"template":"characters/"+m,"active":False,"overrides":ov})
    names.append(d['name'])
def ps(name, preset, **kw):
    c={"type":"ParticleEffect","Preset":preset,"PlayOnAwake":False}
    c.update(kw); return c
# The attack effects play when a blow starts, hit or miss: a faint pale swish, so that only the
# hit effect (HitFx) shows golden sparks where a blow lands.
SWISH={"Tint":[0.75,0.85,1,0.6],"EmissionMultiplier":0.35}
def snd(name, clip, active=False):
    return {"name":name,"active":active,"components":[{"type":"SoundSource","Clip":clip,"PlayOnEnable":True,"Spatial":True}]}
# Damage and kind of each hit box (a box with none of the three flags is a punch).
HIT_KINDS={
 "Fists":{"Damage":10},
 "Kick":{"Damage":20,"Kick":True},
 "JumpKick":{"Damage":25,"KickJump":True},
 "Uppercut":{"Damage":25,"Uppercut":True},
}
fighter={
 "comment":"A fighter: human or AI by its Player.Controlable (see fighter_human and fighter_ai). Model i of Characters uses avatar PlayerAvatar[i] and costs PriceChar[i].",
 "name":"Fighter","id":"fighter","tag":"Hittable","layer":"Player",
 "components":[
  {"type":"Player",
   "Characters":["./"+n for n in names],
   "PlayerAvatar":models,
   "PriceChar":prices,
   "HitBoxes":["./HitBoxes/Fists","./HitBoxes/Kick","./HitBoxes/JumpKick","./HitBoxes/Uppercut"],
   "PunchEffect":["./Effects/PunchRight","./Effects/PunchLeft","./Effects/Uppercut","./Effects/JumpKick","./Effects/Kick"],
   "HitFx":[{"template":"fighter_hit_fx"},"./Effects/HitPoint",{"template":"fighter_knockout_fx"}],
   "HealFx":"./Effects/Heal",
   "DodgeSound":{"template":"fighter_dodge_sound"},
   "ThrowPoint":"./ThrowPoint",
   "GrabZone":"./GrabZone",
   "GrabThrowSnd":["./Sounds/Grab","./Sounds/Throw"],
   "Collision":"./Collision",
   "CameraRoot":"./CameraRoot",
   "cameraHeight":0.2,
   "CharacterUI":"./CharacterUI",
   "KillCoins":{"template":"fighter_kill_coins"}},
  {"type":"ThirdPersonController",
   "GroundLayers":["Default","Ground"],
   "VantageCameraTarget":"./CameraRoot",
   "RunDustFx":"./Effects/RunDust",
   "FootstepAudioClips":["footstep"],
   "FootStepPrefab":{"template":"fighter_footstep"},
   "LandingSndPrefab":{"template":"fighter_landing"}},
  {"type":"CapsuleMover","Radius":0.3,"Height":1.8,"Center":[0,0.92,0],"StepOffset":0.35,"SlopeLimit":50},
  {"type":"AnimationGraph","Controller":"fighter","Avatar":models[0]},
  {"type":"ControlInput"},
  {"type":"PlayerInput","enabled":False},
  {"type":"ForCamRotate","Pivot":"./CameraRoot","TiltMax":60,"TiltMin":30,"_RotatingX":10,"smoothTime":0.1,"_mouseSensivity":60},
  # Stops at punching distance from its target instead of walking into the other fighter.
  {"type":"NavAgent","Speed":2,"Radius":0.4,"Height":1.8,"StoppingDistance":0.9},
  {"type":"AICharacterControl"},
  {"type":"Slowmo"}
 ],
 "children": children + [
  {"template":"hitboxes","layer":"HitBox","overrides":{k:{"layer":"HitBox","components":[dict({"type":"HitBoxDmg","PlayerObj":"@fighter"},**kind)]} for k,kind in HIT_KINDS.items()}},
  {"name":"GrabZone","layer":"Trigger","position":[0,1.0,0.55],"components":[
     {"type":"PhysicsBody","IsKinematic":True,"UseGravity":False},
     {"type":"SphereCollider","IsTrigger":True,"Radius":0.75},
     {"type":"GrabZone","player":"@fighter"}]},
  {"name":"ContactVolume","layer":"Trigger","position":[0,1.0,0],"components":[
     {"type":"PhysicsBody","IsKinematic":True,"UseGravity":False},
     {"type":"SphereCollider","IsTrigger":True,"Radius":1.3},
     {"type":"AIContactVolume"}]},
  {"name":"Collision","layer":"Player","components":[
     {"type":"PhysicsBody","IsKinematic":True,"UseGravity":False},
     {"type":"CapsuleCollider","Radius":0.33,"Height":1.8,"Center":[0,0.92,0]},
     {"type":"CharacterCollision","PlayerRoot":"@fighter"}]},
  {"name":"CameraRoot","position":[0,1.6,0]},
  {"name":"ThrowPoint","position":[0,1.3,0.8]},
  # The bar over an AI fighter's head: a world-space canvas that faces the camera; Player finds
  # "HP/HP (2)" (health fill) and "HP/Lives" (the lives count) under it.
  {"name":"CharacterUI","active":False,"position":[0,2.3,0],"components":[
     {"type":"Canvas","RenderMode":"WorldSpace","ReferenceResolution":[300,64],"WorldScale":0.004,"MaxWorldScale":0.9}],"children":[
     {"name":"HP","components":[{"type":"UiRect","AnchorMin":[0,0],"AnchorMax":[1,1],"Pivot":[0.5,0.5],"Offset":[0,0],"Size":[0,0]}],"children":[
        {"name":"Back","components":[{"type":"UiRect","AnchorMin":[0,0.5],"AnchorMax":[0,0.5],"Pivot":[0,0.5],"Offset":[0,0],"Size":[214,38]},
           {"type":"Image","Color":"#000000b0","Shape":"RoundedRect","Rounding":10,"RaycastTarget":False}]},
        {"name":"HP (2)","components":[{"type":"UiRect","AnchorMin":[0,0.5],"AnchorMax":[0,0.5],"Pivot":[0,0.5],"Offset":[5,0],"Size":[204,28]},
           {"type":"Image","Color":"#e8453c","Shape":"RoundedRect","Rounding":7,"FillMethod":"Horizontal","RaycastTarget":False}]},
        {"name":"Heart","components":[{"type":"UiRect","AnchorMin":[1,0.5],"AnchorMax":[1,0.5],"Pivot":[0.5,0.5],"Offset":[-58,0],"Size":[46,46]},
           {"type":"Image","Color":"#ff5a6e","Shape":"Heart","RaycastTarget":False}]},
        {"name":"Lives","components":[{"type":"UiRect","AnchorMin":[1,0.5],"AnchorMax":[1,0.5],"Pivot":[1,0.5],"Offset":[0,0],"Size":[34,60]},
           {"type":"Text","Text":"5","FontSize":50,"Alignment":"MiddleRight","Color":"#ffffff","OutlineColor":"#000000c0"}]}]}]},
  {"name":"Effects","children":[
     {"name":"RunDust","active":False,"position":[0,0.05,-0.2],"components":[ps("RunDust","RunDust",Loop=True)]},
     {"name":"HitPoint","position":[0,1.3,0.45]},
     {"name":"Heal","active":False,"position":[0,1,0],"components":[{"type":"ParticleEffect","Preset":"Heal","PlayOnAwake":True},{"type":"SoundSource","Clip":"heal","PlayOnEnable":True,"Spatial":True}]},
     {"name":"PunchRight","active":False,"position":[0.25,1.35,0.7],"components":[ps("PunchRight","HitSparks",Scale=0.6,PlayOnAwake=True,**SWISH),{"type":"SoundSource","Clip":"whoosh","PlayOnEnable":True,"Spatial":True,"Volume":0.7}]},
     {"name":"PunchLeft","active":False,"position":[-0.25,1.35,0.7],"components":[ps("PunchLeft","HitSparks",Scale=0.6,PlayOnAwake=True,**SWISH),{"type":"SoundSource","Clip":"whoosh","PlayOnEnable":True,"Spatial":True,"Volume":0.7}]},
     {"name":"Uppercut","active":False,"position":[0,1.7,0.5],"components":[ps("Uppercut","HitSparks",Scale=0.8,PlayOnAwake=True,**SWISH),{"type":"SoundSource","Clip":"whoosh","PlayOnEnable":True,"Spatial":True,"Volume":0.7}]},
     {"name":"JumpKick","active":False,"position":[0,1.05,0.85],"components":[ps("JumpKick","HitSparks",Scale=0.8,PlayOnAwake=True,**SWISH),{"type":"SoundSource","Clip":"whoosh","PlayOnEnable":True,"Spatial":True,"Volume":0.7}]},
     {"name":"Kick","active":False,"position":[0,0.55,0.8],"components":[ps("Kick","HitSparks",Scale=0.7,PlayOnAwake=True,**SWISH),{"type":"SoundSource","Clip":"whoosh","PlayOnEnable":True,"Spatial":True,"Volume":0.7}]}]},
  {"name":"Sounds","children":[snd("Grab","grab"),snd("Throw","throw")]}
 ]}
json.dump(fighter,open(A+'templates/fighter.json','w'),indent=1)
json.dump({"comment":"The human fighter: keyboard, mouse, gamepad or touch input; the saved character.","template":"fighter","name":"Player","overrides":{"":{"Player":{"Controlable":True}}}},open(A+'templates/fighter_human.json','w'),indent=1)
json.dump({"comment":"An AI fighter: its brain and navigation agent steer it; the designer's character.","template":"fighter","name":"AI Fighter","overrides":{"":{"Player":{"Controlable":False}}}},open(A+'templates/fighter_ai.json','w'),indent=1)
def oneshot(name, comps, secs):
    return {"name":name,"components":comps+[{"type":"RemoveAfter","Seconds":secs}]}
json.dump(oneshot("Footstep",[{"type":"SoundSource","Clip":"footstep","PlayOnEnable":True,"Spatial":True,"Volume":0.6}],0.6),open(A+'templates/fighter_footstep.json','w'),indent=1)
json.dump(oneshot("Landing",[{"type":"SoundSource","Clip":"landing","PlayOnEnable":True,"Spatial":True}],0.8),open(A+'templates/fighter_landing.json','w'),indent=1)
json.dump(oneshot("DodgeSound",[{"type":"SoundSource","Clip":"dodge","PlayOnEnable":True,"Spatial":True}],1.0),open(A+'templates/fighter_dodge_sound.json','w'),indent=1)
json.dump(oneshot("HitFx",[{"type":"ParticleEffect","Preset":"HitSparks","PlayOnAwake":True},{"type":"SoundSource","Clip":"punch","PlayOnEnable":True,"Spatial":True}],1.5),open(A+'templates/fighter_hit_fx.json','w'),indent=1)
json.dump(oneshot("KnockOutFx",[{"type":"ParticleEffect","Preset":"Blast","PlayOnAwake":True,"Scale":0.6}],2.5),open(A+'templates/fighter_knockout_fx.json','w'),indent=1)
# The "+40" that rises over an AI fighter the human knocked out for good.
json.dump({"name":"KillCoins","components":[
    {"type":"Canvas","RenderMode":"WorldSpace","ReferenceResolution":[320,120],"WorldScale":0.006},
    {"type":"KillCoins","TimeToDest":1.5,"CoinText":"./Label"},
    {"type":"SoundSource","Clip":"coin","PlayOnEnable":True,"Spatial":True}],
  "children":[{"name":"Label","components":[
    {"type":"UiRect","AnchorMin":[0,0],"AnchorMax":[1,1]},
    {"type":"Text","Text":"+40","FontSize":60,"Color":[1,0.84,0.2,1],"OutlineColor":[0.25,0.15,0,1]}]}]},
  open(A+'templates/fighter_kill_coins.json','w'),indent=1)
