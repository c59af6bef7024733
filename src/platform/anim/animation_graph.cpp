/*
 * Runs a controller's layered state machines and writes the blended pose to the bones below the
 * object. Evaluate is the frame step: for each layer it starts at most one transition from the
 * shared parameter values, then advances the active states and collects the clip events they
 * cross. ApplyPose then mixes the layers, and only after that are the events dispatched. Setters
 * and Play just change values or active states for the next Evaluate to read. The controller is
 * loaded by whichever call needs it first, through EnsureLoaded, while bones are bound later, by
 * Evaluate or Rebind.
 */
#include "platform/anim/animation_graph.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/anim_system.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"

namespace ka {

namespace {

// Each interrupted cross-fade leaves one more state fading out in its layer; past this count
// StartTransition drops the oldest.
constexpr size_t kMaxFadingStates = 4;
// Float drift may leave a state that faded out a hair short of an event at its very end.
constexpr float kEndSlack = 1e-4f;

inline Quat Nlerp(Quat a, Quat b, float t) {
  // Along the shorter arc; a and b are unit quaternions, so their blend is never near zero.
  float s = Dot(a, b) < 0 ? -t : t;
  float u = 1 - t;
  Quat r{a.x * u + b.x * s, a.y * u + b.y * s, a.z * u + b.z * s, a.w * u + b.w * s};
  // A straight blend of unit quaternions is shorter than 1 and must be scaled back: two that are
  // perpendicular give a length of about 0.707 at t = 0.5.
  float l2 = r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w;
  if (l2 < 1e-12f) return a;
  float inv = 1.0f / std::sqrt(l2);
  return {r.x * inv, r.y * inv, r.z * inv, r.w * inv};
}

// Finds the two keys around t and the blend factor between them. The keys must be sorted and not
// empty; callers check for that. Before the first key and after the last the end key is held,
// which is reported as i0 == i1. With keys at 0, 0.5 and 1, t = 0.6 gives i0 = 1, i1 = 2 and f =
// 0.2, eased to 0.104 when smooth. Where two keys share a time the later one wins from that time
// on, which makes a jump.
template <class Key>
void Segment(const std::vector<Key>& keys, float t, bool smooth, size_t& i0, size_t& i1, float& f) {
  i0 = i1 = 0;
  f = 0;
  if (t <= keys.front().t) return;
  if (t >= keys.back().t) {
    i0 = i1 = keys.size() - 1;
    return;
  }
  size_t i = 0;
  while (i + 1 < keys.size() && keys[i + 1].t <= t) ++i;
  i0 = i;
  i1 = i + 1;
  float span = keys[i1].t - keys[i0].t;
  f = span > 0 ? (t - keys[i0].t) / span : 0;
  if (smooth) f = f * f * (3 - 2 * f);
}

Quat SampleRotation(const std::vector<RotationKey>& keys, float t, bool smooth) {
  size_t a, b;
  float f;
  Segment(keys, t, smooth, a, b, f);
  return a == b ? keys[a].q : Nlerp(keys[a].q, keys[b].q, f);
}

Vec3 SampleOffset(const std::vector<OffsetKey>& keys, float t, bool smooth) {
  size_t a, b;
  float f;
  Segment(keys, t, smooth, a, b, f);
  return a == b ? keys[a].p : Lerp(keys[a].p, keys[b].p, f);
}

// Turns a state's running time into a position in the clip: 2.25 becomes 0.25 when looping and 1
// when not. A looping clip at exactly 1 is back at 0.
float ClipTime(float time, bool loop) {
  return loop ? time - std::floor(time) : math::Clamp01(time);
}

}  // namespace

AnimationGraph::AnimationGraph() = default;
AnimationGraph::~AnimationGraph() = default;

int AnimationGraph::StringToHash(std::string_view name) {
  // FNV-1a: stable across runs and platforms, so ids may be stored.
  uint32_t h = 2166136261u;
  for (char c : name) {
    // The cast makes bytes above 127 hash alike whether char is signed or not. The unsigned
    // multiply wraps by definition, and the result may be a negative int, so a negative id is as
    // valid as any other.
    h ^= static_cast<uint8_t>(c);
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

void AnimationGraph::Reflect(TypeBuilder<AnimationGraph>& t) {
  t.Field("Controller", &AnimationGraph::Controller)
      .Field("Avatar", &AnimationGraph::Avatar)
      .Field("speed", &AnimationGraph::speed);
  t.Op("Rebind", &AnimationGraph::Rebind);
}

void AnimationGraph::OnEnable() {
  world().ensureSystem<AnimSystem>().Join(*this);
}

void AnimationGraph::OnDisable() {
  // Looks the system up without creating it: if there is none, there is no list to leave.
  if (auto* s = world().system<AnimSystem>()) s->Leave(*this);
}

void AnimationGraph::Warn(const std::string& line) const {
  world().log().Write("AnimationGraph on " + object().path() + ": " + line);
}

// Loading is invisible to callers: a reader such as GetFloat may be the first to touch the graph,
// and it must see the controller's defaults, so the const readers load too.
bool AnimationGraph::EnsureLoaded() const {
  if (Controller.empty()) {
    if (ctrl_) {
      ctrl_.reset();
      loadedController_.clear();
    }
    return false;
  }
  if (Controller == loadedController_) return ctrl_ != nullptr;
  // Recorded before the load, so a name that fails is tried and logged once; later calls return
  // false at the check above until Controller changes.
  loadedController_ = Controller;
  std::string error;
  ctrl_ = world().ensureSystem<AnimSystem>().GetController(Controller, &error);
  if (!ctrl_) {
    world().log().Write("AnimationGraph on " + object().path() + ": " + error);
    return false;
  }
  // The runtime arrays are sized by the controller and have to be rebuilt before anyone indexes
  // them. The bone table is sized by it too, so the next Evaluate must bind again before it writes
  // a pose.
  const_cast<AnimationGraph*>(this)->ResetRuntime();
  const_cast<AnimationGraph*>(this)->bonesBound_ = false;
  return true;
}

const Controller* AnimationGraph::controller() const {
  EnsureLoaded();
  return ctrl_.get();
}

// Puts every parameter and layer back to the controller's defaults. All parameter types share one
// float array, parallel to the controller's parameters: bools are 0 or 1, and triggers start at 0.
// Each layer gets exactly one active state, and the code below relies on that list not being
// empty. Layer 0 weighs 1 whatever the controller says.
void AnimationGraph::ResetRuntime() {
  values_.assign(ctrl_->params.size(), 0.0f);
  for (size_t i = 0; i < ctrl_->params.size(); ++i) {
    const ParamDef& p = ctrl_->params[i];
    if (p.type == ParamType::Float || p.type == ParamType::Int)
      values_[i] = p.defaultFloat;
    else if (p.type == ParamType::Bool)
      values_[i] = p.defaultBool ? 1.0f : 0.0f;
  }
  layers_.assign(ctrl_->layers.size(), LayerRt{});
  for (size_t l = 0; l < ctrl_->layers.size(); ++l) {
    Instance in;
    in.state = ctrl_->layers[l].defaultState;
    layers_[l].active.push_back(in);
    layers_[l].weight = l == 0 ? 1.0f : ctrl_->layers[l].defaultWeight;
  }
  size_t n = ctrl_->bones.size();
  rot_.resize(n);
  layerRot_.resize(n);
  pos_.resize(n);
  layerPos_.resize(n);
  cover_.resize(n);
}

// --- parameters ---

bool AnimationGraph::HasParameter(int id) const {
  return EnsureLoaded() && ctrl_->FindParam(id) >= 0;
}

// Maps an id to its index in values_, or -1 when no controller is loaded or the id is unknown.
// Setters then do nothing and getters return 0 or false.
int AnimationGraph::ParamSlot(int id) const {
  if (!EnsureLoaded()) return -1;
  int index = ctrl_->FindParam(id);
  if (index < 0 && std::find(warnedIds_.begin(), warnedIds_.end(), id) == warnedIds_.end()) {
    // Once per id: a wrong name in a per-frame write must not flood the log.
    warnedIds_.push_back(id);
    Warn("controller \"" + Controller + "\" has no parameter with id " + std::to_string(id));
  }
  return index;
}

void AnimationGraph::SetTrigger(int id) {
  if (int i = ParamSlot(id); i >= 0) values_[static_cast<size_t>(i)] = 1;
}
void AnimationGraph::ResetTrigger(int id) {
  if (int i = ParamSlot(id);
      i >= 0 && ctrl_->params[static_cast<size_t>(i)].type == ParamType::Trigger)
    values_[static_cast<size_t>(i)] = 0;
}
bool AnimationGraph::GetTrigger(int id) const {
  int i = ParamSlot(id);
  return i >= 0 && values_[static_cast<size_t>(i)] != 0;
}
void AnimationGraph::SetBool(int id, bool value) {
  if (int i = ParamSlot(id); i >= 0) values_[static_cast<size_t>(i)] = value ? 1.0f : 0.0f;
}
bool AnimationGraph::GetBool(int id) const {
  int i = ParamSlot(id);
  return i >= 0 && values_[static_cast<size_t>(i)] != 0;
}
void AnimationGraph::SetFloat(int id, float value) {
  if (int i = ParamSlot(id); i >= 0) values_[static_cast<size_t>(i)] = value;
}
float AnimationGraph::GetFloat(int id) const {
  int i = ParamSlot(id);
  return i >= 0 ? values_[static_cast<size_t>(i)] : 0.0f;
}
void AnimationGraph::SetInteger(int id, int value) {
  if (int i = ParamSlot(id); i >= 0) values_[static_cast<size_t>(i)] = static_cast<float>(value);
}
int AnimationGraph::GetInteger(int id) const {
  int i = ParamSlot(id);
  return i >= 0 ? static_cast<int>(values_[static_cast<size_t>(i)]) : 0;
}

// --- layers and states ---

int AnimationGraph::layerCount() const {
  return EnsureLoaded() ? static_cast<int>(layers_.size()) : 0;
}

void AnimationGraph::SetLayerWeight(int layer, float weight) {
  // Layer 0 is the base the others blend over, so its weight cannot be changed.
  if (!EnsureLoaded() || layer <= 0 || layer >= static_cast<int>(layers_.size())) return;
  layers_[static_cast<size_t>(layer)].weight = math::Clamp01(weight);
}

float AnimationGraph::GetLayerWeight(int layer) const {
  if (!EnsureLoaded() || layer < 0 || layer >= static_cast<int>(layers_.size())) return 0;
  return layers_[static_cast<size_t>(layer)].weight;
}

int AnimationGraph::FindLayerOfState(std::string_view state) const {
  if (!EnsureLoaded()) return -1;
  for (size_t l = 0; l < ctrl_->layers.size(); ++l)
    if (ctrl_->layers[l].FindState(state) >= 0) return static_cast<int>(l);
  return -1;
}

// Cuts straight to a state, dropping whatever was fading; parameters and pending triggers stay as
// they are. A negative layer means the first layer that has a state of this name. An unknown state
// is logged and leaves the layer untouched.
void AnimationGraph::Play(std::string_view state, int layer, float normalizedTime) {
  if (!EnsureLoaded()) return;
  if (layer < 0) layer = FindLayerOfState(state);
  int s = layer >= 0 && layer < static_cast<int>(layers_.size())
              ? ctrl_->layers[static_cast<size_t>(layer)].FindState(state)
              : -1;
  if (s < 0) {
    Warn("Play: no state \"" + std::string(state) + "\"" +
         (layer >= 0 ? " on layer " + std::to_string(layer) : std::string()));
    return;
  }
  LayerRt& L = layers_[static_cast<size_t>(layer)];
  L.active.clear();
  Instance in;
  in.state = s;
  // With prev equal to time, events before the starting point are not fired on the first step.
  in.time = in.prev = normalizedTime;
  L.active.push_back(in);
  L.fading = false;
}

// Looks at the newest active state, so during a cross-fade the destination already counts as
// current and the source no longer does.
bool AnimationGraph::IsState(int layer, std::string_view name) const {
  // Asked every frame by the fighter: compare in place rather than building the name.
  if (!EnsureLoaded() || layer < 0 || layer >= static_cast<int>(layers_.size())) return false;
  const LayerRt& L = layers_[static_cast<size_t>(layer)];
  return !L.active.empty() && ctrl_->layers[static_cast<size_t>(layer)]
                                      .states[static_cast<size_t>(L.active.back().state)]
                                      .name == name;
}

std::string AnimationGraph::CurrentStateName(int layer) const {
  if (!EnsureLoaded() || layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
  const LayerRt& L = layers_[static_cast<size_t>(layer)];
  if (L.active.empty()) return {};
  return ctrl_->layers[static_cast<size_t>(layer)]
      .states[static_cast<size_t>(L.active.back().state)]
      .name;
}

// The time is not wrapped: 2.25 means a quarter of the way through the third cycle.
float AnimationGraph::CurrentStateTime(int layer) const {
  if (!EnsureLoaded() || layer < 0 || layer >= static_cast<int>(layers_.size())) return 0;
  const LayerRt& L = layers_[static_cast<size_t>(layer)];
  return L.active.empty() ? 0 : L.active.back().time;
}

bool AnimationGraph::IsInTransition(int layer) const {
  if (!EnsureLoaded() || layer < 0 || layer >= static_cast<int>(layers_.size())) return false;
  return layers_[static_cast<size_t>(layer)].fading;
}

// --- bones ---

void AnimationGraph::SetAvatar(const std::string& descriptor) {
  Avatar = descriptor;
  bonesBound_ = false;
}

std::vector<SceneObject*> AnimationGraph::boundBones() const {
  std::vector<SceneObject*> out;
  for (auto& b : bones_) out.push_back(b.object.get());
  return out;
}

namespace {
// Depth-first search that returns the first match. An inactive object hides its whole subtree, so
// a switched-off model with the same bone names is not bound.
SceneObject* FindActive(SceneObject& root, std::string_view name) {
  if (!root.activeInHierarchy()) return nullptr;
  if (root.name() == name) return &root;
  for (SceneObject* c : root.children())
    if (SceneObject* f = FindActive(*c, name)) return f;
  return nullptr;
}
}  // namespace

void AnimationGraph::BindBones() {
  bonesBound_ = true;
  if (!ctrl_) return;
  // The flag tells "nothing tried yet" from "tried with this name", so a descriptor that failed is
  // not requested and logged again on each bind.
  if (!avatarLoaded_ || loadedAvatar_ != Avatar) {
    avatarLoaded_ = true;
    loadedAvatar_ = Avatar;
    avatar_.reset();
    if (!Avatar.empty()) {
      std::string error;
      avatar_ = world().ensureSystem<AnimSystem>().GetAvatar(Avatar, &error);
      if (!avatar_) Warn(error + " (bones are matched by their own names)");
    }
  }
  bones_.assign(ctrl_->bones.size(), BoneRt{});
  // Captures of bones that are gone are of no use any more.
  restCache_.erase(std::remove_if(restCache_.begin(), restCache_.end(),
                                  [](const RestCapture& r) { return !r.object; }),
                   restCache_.end());
  // A descriptor lists its skeleton root first: bones are then looked for inside that skeleton
  // only, so that another child of the fighter with a bone's name (a "Head" label) is never taken.
  SceneObject* scope = &object();
  if (avatar_ && !avatar_->bones.empty())
    if (SceneObject* skeletonRoot = FindActive(object(), avatar_->bones.front().object))
      scope = skeletonRoot;
  for (size_t b = 0; b < ctrl_->bones.size(); ++b) {
    const Avatar::Bone* ab = avatar_ ? avatar_->Find(ctrl_->bones[b]) : nullptr;
    std::string_view objectName =
        ab ? std::string_view(ab->object) : std::string_view(ctrl_->bones[b]);
    // A bone the descriptor does not list is looked for by its own name under the whole object,
    // not just inside the skeleton.
    SceneObject* o = FindActive(ab ? *scope : object(), objectName);
    // The entry keeps a null raw pointer, which the pose code skips. BonesStale ignores it as
    // well, so a missing bone does not cause a search every frame; it is looked for again at the
    // next bind.
    if (!o) continue;
    BoneRt& rt = bones_[b];
    rt.object = o;
    rt.raw = o;
    if (ab && ab->hasRest) {
      rt.restPosition = ab->restPosition;
      rt.restRotation = ab->restRotation;
      continue;
    }
    // Without a descriptor the pose the bone had when first bound is its rest pose: a rebind after
    // a ragdoll must not take the fallen pose as the new rest.
    auto it = std::find_if(restCache_.begin(), restCache_.end(),
                           [&](const RestCapture& r) { return r.object == o; });
    if (it == restCache_.end()) {
      restCache_.push_back({Ref<SceneObject>(o), o->localPosition(), o->localRotation()});
      it = restCache_.end() - 1;
    }
    rt.restPosition = it->position;
    rt.restRotation = it->rotation;
  }
}

// Bones must be bound again once a bound object is gone or has been switched off. The reference is
// tested before the raw pointer is followed, as the raw pointer does not notice that its object is
// gone.
bool AnimationGraph::BonesStale() const {
  for (auto& b : bones_)
    if (b.raw && (!b.object || !b.raw->activeInHierarchy())) return true;
  return false;
}

// Resets parameters, layer weights and states, then puts the bound bones in their rest pose at
// once instead of waiting for the next Evaluate.
void AnimationGraph::Rebind() {
  if (!EnsureLoaded()) return;
  ResetRuntime();
  BindBones();
  for (auto& b : bones_)
    if (b.raw) {
      b.raw->setLocalPosition(b.restPosition);
      b.raw->setLocalRotation(b.restRotation);
    }
}

// --- evaluation ---

bool AnimationGraph::ConditionsMet(const Transition& t, const Instance& src,
                                   const StateDef& srcDef) const {
  if (t.hasExitTime) {
    // A looping source reaches its exit time once in every cycle.
    if (srcDef.loop && t.exitTime < 1) {
      // With an exit time of 0.85, a loop at 2.9 passes because 0.9 is past it, while 3.1 does
      // not. An exit time of 1 or more is compared with the unwrapped time below, so 2.5 waits for
      // two and a half cycles.
      if (src.time - std::floor(src.time) < t.exitTime) return false;
    } else if (src.time < t.exitTime) {
      return false;
    }
  }
  for (const Condition& c : t.conditions) {
    float v = values_[static_cast<size_t>(c.param)];
    switch (c.op) {
      case CondOp::If:
        if (v == 0) return false;
        break;
      case CondOp::IfNot:
        if (v != 0) return false;
        break;
      case CondOp::Greater:
        if (!(v > c.threshold)) return false;
        break;
      case CondOp::Less:
        if (!(v < c.threshold)) return false;
        break;
      case CondOp::Equals:
        // Both sides are cut to whole numbers first, so a float of 2.9 equals a threshold of 2.
        if (static_cast<int>(v) != static_cast<int>(c.threshold)) return false;
        break;
      case CondOp::NotEqual:
        if (static_cast<int>(v) == static_cast<int>(c.threshold)) return false;
        break;
    }
  }
  return true;
}

// Called only for the transition that was chosen, so triggers of transitions that failed a
// condition stay set. Layers share the parameters: a trigger used up by layer 0 is already gone
// when layer 1 is checked in the same frame.
void AnimationGraph::ConsumeTriggers(const Transition& t) {
  for (const Condition& c : t.conditions)
    if (ctrl_->params[static_cast<size_t>(c.param)].type == ParamType::Trigger)
      values_[static_cast<size_t>(c.param)] = 0;
}

void AnimationGraph::StartTransition(int layer, const Transition& t) {
  LayerRt& L = layers_[static_cast<size_t>(layer)];
  // The weights reached so far become the starting point of the new fade, so interrupting one does
  // not make the pose jump. States at 0.6 and 0.4 stand at 0.3 and 0.2 halfway through the next
  // fade, with the new state at 0.5.
  for (auto& in : L.active) in.startWeight = in.weight;
  // Marks a source that left by exit time, which Advance allows a little slack for events at its
  // very end.
  if (!L.active.empty()) L.active.back().exitFade = t.hasExitTime;
  Instance dest;
  dest.state = t.to;
  dest.time = dest.prev = t.offset;
  if (t.duration <= 0) {
    L.active.clear();
    L.active.push_back(dest);
    L.fading = false;
    return;
  }
  dest.weight = 0;
  dest.startWeight = 0;
  // The destination must be last: the newest entry is the current state everywhere else.
  L.active.push_back(dest);
  while (L.active.size() > kMaxFadingStates) L.active.erase(L.active.begin());
  L.fading = true;
  L.fadeDuration = t.duration;
  L.fadeElapsed = 0;
}

// Splits a weight of 1 between the two motions whose thresholds surround the blend parameter. `w`
// needs room for one entry per motion, and there must be at least one motion. With thresholds 0, 2
// and 6, a value of 3 gives 0, 0.75 and 0.25. Values outside the range use the end motion alone.
void AnimationGraph::MotionWeights(const StateDef& s, float* w) const {
  size_t n = s.motions.size();
  for (size_t i = 0; i < n; ++i) w[i] = 0;
  float v = values_[static_cast<size_t>(s.blendParam)];
  if (v <= s.motions.front().threshold) {
    w[0] = 1;
    return;
  }
  if (v >= s.motions.back().threshold) {
    w[n - 1] = 1;
    return;
  }
  for (size_t i = 0; i + 1 < n; ++i)
    if (v < s.motions[i + 1].threshold) {
      // The value is at or above threshold i and below the next one, so the divisor is greater
      // than zero even when other thresholds repeat.
      float f =
          (v - s.motions[i].threshold) / (s.motions[i + 1].threshold - s.motions[i].threshold);
      w[i] = 1 - f;
      w[i + 1] = f;
      return;
    }
}

namespace {
constexpr size_t kMaxMotions = 8;
}

// Cycles per second, so time advances in clip lengths and not in seconds. A blend averages the
// rates of its motions by weight: clips of 1 s and 0.5 s at half weight each give 0.5 + 1 = 1.5.
// All motions share that single time, which keeps the steps of a walk and a run in phase.
float AnimationGraph::StateRate(const StateDef& s) const {
  if (s.clip >= 0) return s.speed / ctrl_->clips[static_cast<size_t>(s.clip)].length;
  if (s.motions.empty()) return s.speed;
  float w[kMaxMotions];
  MotionWeights(s, w);
  float mul = s.speedParam >= 0 ? values_[static_cast<size_t>(s.speedParam)] : 1.0f;
  float rate = 0;
  for (size_t i = 0; i < s.motions.size() && i < kMaxMotions; ++i)
    rate += w[i] * (s.motions[i].scaledBySpeedParam ? mul : 1.0f) /
            ctrl_->clips[static_cast<size_t>(s.motions[i].clip)].length;
  return rate * s.speed;
}

void AnimationGraph::Advance(int layer, float dt) {
  LayerRt& L = layers_[static_cast<size_t>(layer)];
  const LayerDef& def = ctrl_->layers[static_cast<size_t>(layer)];
  bool fadeDone = false;
  if (L.fading) {
    L.fadeElapsed += dt;
    float p = L.fadeDuration > 0 ? math::Clamp01(L.fadeElapsed / L.fadeDuration) : 1.0f;
    // Outgoing states shrink in proportion while the newest takes p, so weights that added up to 1
    // before the fade still do.
    for (size_t i = 0; i + 1 < L.active.size(); ++i)
      L.active[i].weight = L.active[i].startWeight * (1 - p);
    L.active.back().weight = p;
    fadeDone = p >= 1;
  }
  for (Instance& in : L.active) {
    const StateDef& s = def.states[static_cast<size_t>(in.state)];
    in.prev = in.time;
    in.time += dt * StateRate(s);
    // Events crossed this step, each with the weight of its clip in the blend.
    auto fire = [&](const Clip& clip, float clipWeight, float lo, float hi, bool inclusiveLo) {
      if (clip.events.empty()) return;
      // A step may cross the end of a loop, so each cycle it touches is tried, up to four. Going
      // from 0.9 to 1.1 gives base 0 and two cycles; an event at 0.05 is tried at 0.05 and 1.05,
      // and only the second fires.
      float base = clip.loop ? std::floor(lo) : 0.0f;
      int cycles = clip.loop ? std::min(4, static_cast<int>(std::floor(hi) - base) + 1) : 1;
      for (int k = 0; k < cycles; ++k) {
        for (const ClipEvent& e : clip.events) {
          float at = base + static_cast<float>(k) + e.t;
          // The lower end is left out because the step before already covered it. A fresh state
          // has had no such step, so an event exactly at its starting time counts.
          if ((inclusiveLo ? at >= lo : at > lo) && at <= hi)
            events_.push_back({&e.op, clipWeight * in.weight});
        }
      }
    };
    float hi = in.time;
    // Example: a 1 s clip left at 0.9 with a 0.1 s fade may finish at 0.99997 and would miss its
    // event at 1. This is the state's last step, so the event cannot fire a second time.
    if (fadeDone && &in != &L.active.back() && in.exitFade) hi += kEndSlack;
    if (s.clip >= 0) {
      fire(ctrl_->clips[static_cast<size_t>(s.clip)], 1.0f, in.prev, hi, in.fresh);
    } else if (!s.motions.empty()) {
      float w[kMaxMotions];
      MotionWeights(s, w);
      for (size_t i = 0; i < s.motions.size() && i < kMaxMotions; ++i)
        if (w[i] > 0)
          fire(ctrl_->clips[static_cast<size_t>(s.motions[i].clip)], w[i], in.prev, hi, in.fresh);
    }
    in.fresh = false;
  }
  if (fadeDone) {
    // Done after the loop above, so states that have just faded out still deliver the events of
    // their last step, with weight 0.
    L.active.erase(L.active.begin(), L.active.end() - 1);
    L.active.back().weight = 1;
    L.fading = false;
  }
}

void AnimationGraph::Evaluate(float dt) {
  if (!EnsureLoaded()) return;
  if (!bonesBound_ || BonesStale()) BindBones();
  if (dt < 0) dt = 0;
  events_.clear();
  auto keep = ctrl_;  // handlers may change Controller; the event names must outlive them
  for (size_t l = 0; l < layers_.size(); ++l) {
    LayerRt& L = layers_[l];
    const LayerDef& def = ctrl_->layers[l];
    // Transitions are judged from the newest state, even in the middle of a fade, so a running
    // fade can be interrupted. Its time is still the one reached in the previous step.
    const Instance& cur = L.active.back();
    const Transition* chosen = nullptr;
    for (int ti : def.anyTransitions) {
      const Transition& t = def.transitions[static_cast<size_t>(ti)];
      if (t.to == cur.state && !t.canTransitionToSelf) continue;
      if (ConditionsMet(t, cur, def.states[static_cast<size_t>(cur.state)])) {
        chosen = &t;
        break;
      }
    }
    if (!chosen)
      for (int ti : def.states[static_cast<size_t>(cur.state)].transitions) {
        const Transition& t = def.transitions[static_cast<size_t>(ti)];
        if (ConditionsMet(t, cur, def.states[static_cast<size_t>(cur.state)])) {
          chosen = &t;
          break;
        }
      }
    if (chosen) {
      ConsumeTriggers(*chosen);
      StartTransition(static_cast<int>(l), *chosen);
    }
    Advance(static_cast<int>(l), dt);
  }
  // The pose is written before the events go out, so handlers see the bones where this frame puts
  // them.
  ApplyPose();
  if (events_.empty()) return;
  // Handlers may set parameters or raise more events; dispatch a copy.
  std::vector<PendingEvent> fired;
  // Events raised from here on land in events_, not in the list being walked.
  fired.swap(events_);
  const Registry& reg = world().registry();
  for (const PendingEvent& e : fired) {
    FieldValue arg = FieldValue::Float(e.weight);
    reg.InvokeOnObject(object(), *e.op, &arg);
  }
  fired.clear();
  if (events_.empty()) events_.swap(fired);  // keep the capacity for the next frame
}

// Starts from the rest pose and lays each layer over the result of those below. Within a layer the
// clips are summed by weight per bone, then blended in by how much of the layer's weight touched
// that bone. Bones must be bound first, since the arrays are indexed without checks.
void AnimationGraph::ApplyPose() {
  const size_t n = ctrl_->bones.size();
  for (size_t b = 0; b < n; ++b) {
    rot_[b] = bones_[b].restRotation;
    pos_[b] = bones_[b].restPosition;
  }
  for (size_t l = 0; l < layers_.size(); ++l) {
    const LayerRt& L = layers_[l];
    const float lw = l == 0 ? 1.0f : L.weight;
    if (lw <= 0) continue;
    const LayerDef& def = ctrl_->layers[l];
    std::fill(cover_.begin(), cover_.end(), 0.0f);
    std::fill(layerRot_.begin(), layerRot_.end(), Quat{0, 0, 0, 0});
    std::fill(layerPos_.begin(), layerPos_.end(), Vec3{});
    bool any = false;
    auto sample = [&](const Clip& clip, float time, float w) {
      float t = ClipTime(time, clip.loop);
      for (const BoneTrack& tr : clip.tracks) {
        size_t b = static_cast<size_t>(tr.bone);
        if (!bones_[b].raw) continue;
        // A track with offsets only still counts as covering the bone's rotation, and holds it at
        // rest.
        Quat q = tr.rotations.empty()
                     ? bones_[b].restRotation
                     : bones_[b].restRotation * SampleRotation(tr.rotations, t, clip.smooth);
        Vec3 p = bones_[b].restPosition;
        if (!tr.offsets.empty()) p += SampleOffset(tr.offsets, t, clip.smooth);
        // q and -q are the same rotation but would cancel in a sum, so every sample is turned to
        // the same side as the pose below.
        if (Dot(q, rot_[b]) < 0) q = {-q.x, -q.y, -q.z, -q.w};
        Quat& acc = layerRot_[b];
        acc = {acc.x + q.x * w, acc.y + q.y * w, acc.z + q.z * w, acc.w + q.w * w};
        layerPos_[b] += p * w;
        cover_[b] += w;
        any = true;
      }
    };
    for (const Instance& in : L.active) {
      if (in.weight <= 0) continue;
      const StateDef& s = def.states[static_cast<size_t>(in.state)];
      if (s.clip >= 0) {
        sample(ctrl_->clips[static_cast<size_t>(s.clip)], in.time, in.weight);
      } else if (!s.motions.empty()) {
        float w[kMaxMotions];
        MotionWeights(s, w);
        for (size_t i = 0; i < s.motions.size() && i < kMaxMotions; ++i)
          if (w[i] > 0)
            sample(ctrl_->clips[static_cast<size_t>(s.motions[i].clip)], in.time, in.weight * w[i]);
      }
    }
    if (!any) continue;
    for (size_t b = 0; b < n; ++b) {
      // The share of the layer that animates this bone. Fading from a clip at 0.7 to an empty
      // state at 0.3 leaves 0.7, so the pose below shows through by 0.3.
      float c = cover_[b];
      if (c <= 0) continue;
      Quat a = layerRot_[b];
      float len = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z + a.w * a.w);
      if (len < 1e-8f) continue;
      a = {a.x / len, a.y / len, a.z / len, a.w / len};
      float f = std::min(c, 1.0f) * lw;
      rot_[b] = f >= 1 ? a : Nlerp(rot_[b], a, f);
      // Dividing by the cover turns the weighted sum back into an average; otherwise a bone at
      // cover 0.7 would be pulled towards the origin.
      pos_[b] = Lerp(pos_[b], layerPos_[b] / c, f);
    }
  }
  // Every bound bone is written, including those no clip touches, so a change made to them
  // elsewhere lasts only until the next Evaluate.
  for (size_t b = 0; b < n; ++b)
    if (SceneObject* o = bones_[b].raw) {
      o->setLocalPosition(pos_[b]);
      o->setLocalRotation(rot_[b]);
    }
}

}  // namespace ka
