#pragma once
// Animation assets as loaded from assets/anim: clips (keyframed bone rotations and offsets with
// events) and controllers (parameters, layers, states, transitions). Immutable once loaded and
// shared by every graph that uses them.
//
// A controller file (assets/anim/<name>.json):
//   { "parameters": [ {"name": "Speed", "type": "float", "default": 0} ],  // int, bool, trigger
//     "clips": { "Walk": { "length": 1.0, "loop": true, "smooth": true,
//                          "bones": { "LeftUpperLeg": { "rot": [[t, pitch, yaw, roll], ...],
//                                                       "pos": [[t, x, y, z], ...] } },
//                          "events": [ {"t": 0.5, "op": "OnFootstep"} ] } },
//     "layers": [ { "name": "Base", "weight": 1, "default": "Locomotion",
//                   "states": [ {"name": "Kick", "clip": "Kick", "speed": 1},
//                               {"name": "Locomotion", "blend": "Speed",
//                                "speedParam": "MotionSpeed",
//                                "motions": [{"clip": "Idle", "threshold": 0},
//                                            {"clip": "Walk", "threshold": 2, "scaled": true}]},
//                               {"name": "Empty"} ],
//                   "transitions": [ {"from": "Locomotion", "to": "Kick",  // or from "Any"
//                                     "when": [["Kick"], ["Grounded", true], ["Speed", ">", 0.1]],
//                                     "exitTime": 0.85, "duration": 0.1, "offset": 0} ] } ] }
// Key and event times are normalised (0..1 of the clip). Rotations are degrees on top of the
// bone's rest rotation; "pos" offsets add to its rest position. A transition needs conditions or
// an exit time; triggers are used up by the transition they fire. A layer without "weight" weighs
// 1 for the first layer and 0 for the others. Every event must name an operation of some
// registered component type, or the file does not load.
//
// A skeleton descriptor (assets/anim/avatars/<name>.json):
//   { "bones": [ {"bone": "Hips", "object": "Pelvis", "position": [0, 1, 0],
//                 "rotation": [0, 0, 0]} ] }
// maps the clips' bone names to the model's object names and gives the rest pose.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace ka {

class Registry;

struct RotationKey {
  float t = 0;  ///< normalised time 0..1
  Quat q;
};
struct OffsetKey {
  float t = 0;
  Vec3 p;
};

/// One bone's keys in a clip. Rotations replace the bone's rest rotation (rest × key); offsets
/// add to its rest position.
struct BoneTrack {
  int bone = -1;  ///< index into the controller's bone table
  std::vector<RotationKey> rotations;
  std::vector<OffsetKey> offsets;
};

struct ClipEvent {
  float t = 0;  ///< normalised time 0..1
  std::string op;
};

struct Clip {
  std::string name;
  float length = 1;  ///< seconds at speed 1
  bool loop = false;
  bool smooth = true;  ///< ease in and out between keys
  std::vector<BoneTrack> tracks;
  std::vector<ClipEvent> events;  ///< sorted by time
};

enum class ParamType { Float, Int, Bool, Trigger };

struct ParamDef {
  std::string name;
  int id = 0;  ///< StringToHash(name)
  ParamType type = ParamType::Float;
  float defaultFloat = 0;
  bool defaultBool = false;
};

enum class CondOp { If, IfNot, Greater, Less, Equals, NotEqual };

struct Condition {
  int param = -1;  ///< index into the controller's parameters
  CondOp op = CondOp::If;
  float threshold = 0;
};

struct Transition {
  int from = -1;  ///< state index; -1: from any state of the layer
  int to = -1;
  std::vector<Condition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;     ///< normalised time of the source at which the transition may start
  float duration = 0.1f;  ///< cross-fade in seconds
  float offset = 0;       ///< normalised time the destination starts at
  bool canTransitionToSelf = false;
};

struct Motion {
  int clip = -1;
  float threshold = 0;
  bool scaledBySpeedParam = false;  ///< this motion's playback is multiplied by the speed parameter
};

struct StateDef {
  std::string name;
  int clip = -1;                ///< -1 with no motions: an empty state that animates nothing
  std::vector<Motion> motions;  ///< a one-dimensional blend on `blendParam` (sorted by threshold)
  int blendParam = -1;
  int speedParam = -1;  ///< multiplies motions marked scaledBySpeedParam
  float speed = 1;
  bool loop = false;             ///< whether the state's time wraps (from its clips)
  float length = 0;              ///< longest clip, seconds (0 for an empty state)
  std::vector<int> transitions;  ///< indices into the layer's transitions, in priority order
};

struct LayerDef {
  std::string name;
  float defaultWeight = 1;
  int defaultState = 0;
  std::vector<StateDef> states;
  std::vector<Transition> transitions;  ///< own transitions and any-state transitions
  std::vector<int> anyTransitions;      ///< indices of from-any transitions, checked first
  int FindState(std::string_view name) const;
};

struct Controller {
  std::string name;
  std::string file;
  std::vector<std::string> bones;  ///< bone names used by the clips (avatar names)
  std::vector<ParamDef> params;
  std::vector<Clip> clips;
  std::vector<LayerDef> layers;
  int FindParam(int id) const;
  int FindClip(std::string_view name) const;
};

struct ControllerLoad {
  std::shared_ptr<const Controller> controller;
  std::string error;  ///< "file: clip/state/...: what is wrong"
};

/// Parses controller text. Every clip event must name an operation some registered type has.
ControllerLoad ParseController(const std::string& text, const std::string& file,
                               const std::string& name, const Registry& registry);
ControllerLoad LoadControllerFile(const std::string& path, const std::string& name,
                                  const Registry& registry);

/// A skeleton descriptor: maps the bone names that clips use to object names of a model, and
/// holds the model's rest pose so a pose can be restored after physics moved the bones.
struct Avatar {
  struct Bone {
    std::string bone;    ///< clip-side name
    std::string object;  ///< object name under the model
    bool hasRest = false;
    Vec3 restPosition;
    Quat restRotation;
  };
  std::string name;
  std::vector<Bone> bones;
  const Bone* Find(std::string_view bone) const;
};

struct AvatarLoad {
  std::shared_ptr<const Avatar> avatar;
  std::string error;
};
AvatarLoad ParseAvatar(const std::string& text, const std::string& file, const std::string& name);

}  // namespace ka
