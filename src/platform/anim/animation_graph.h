#pragma once
// The character animation state machine. A graph plays the controller asset named by `Controller`
// (assets/anim/<name>.json) on the bones found by name under its object (only the active model
// counts), mapped through the skeleton descriptor `Avatar` (assets/anim/avatars/<name>.json).
//
// Layers: 0 base, 1 upper body / overlay, 2 grab. A state of a higher layer overrides only the
// bones its clips animate, mixed in by the layer's weight. A state becomes the layer's current one
// as soon as the transition into it starts; the state it leaves fades out over the transition.
// Clip events call operations by name on the graph's object and carry the clip's blend weight.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/anim_data.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace ka {

template <class T>
class TypeBuilder;

class AnimationGraph : public Component {
 public:
  std::string Controller;  ///< graph asset under assets/anim ("fighter", "pad")
  std::string Avatar;      ///< skeleton descriptor name (a character model's skeleton)
  float speed = 1;         ///< playback speed (the hit-stop sets 0.01)

  AnimationGraph();
  ~AnimationGraph() override;

  /// Parameter id of a name; callers compute it once.
  static int StringToHash(std::string_view name);

  void SetTrigger(int id);
  void ResetTrigger(int id);
  bool GetTrigger(int id) const;
  void SetBool(int id, bool value);
  bool GetBool(int id) const;
  void SetFloat(int id, float value);
  float GetFloat(int id) const;
  void SetInteger(int id, int value);
  int GetInteger(int id) const;
  void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
  void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
  bool GetTrigger(std::string_view name) const { return GetTrigger(StringToHash(name)); }
  void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
  bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
  void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
  float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
  void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value); }
  int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
  bool HasParameter(int id) const;

  int layerCount() const;
  void SetLayerWeight(int layer, float weight);
  float GetLayerWeight(int layer) const;
  /// Layer holding a state of that name, or -1.
  int FindLayerOfState(std::string_view state) const;

  /// Switches `layer` (-1: the layer holding the state) to `state` at once, from `normalizedTime`;
  /// fades under way on that layer are dropped. Events from that time on fire.
  void Play(std::string_view state, int layer = -1, float normalizedTime = 0);
  /// Re-finds the bones under the object (after the active model changed); parameters, layer
  /// weights and states back to their defaults.
  void Rebind();
  /// Advances by `dt` seconds of graph time (already scaled by `speed`), takes transitions, applies
  /// the pose and raises the events crossed. Evaluate(0) applies the current pose at once.
  void Evaluate(float dt);
  bool IsState(int layer, std::string_view name) const;
  std::string CurrentStateName(int layer) const;
  /// Normalised time of the layer's current state (loops count up past 1).
  float CurrentStateTime(int layer) const;
  /// Whether the layer is cross-fading.
  bool IsInTransition(int layer) const;
  /// New skeleton descriptor; the bones are found again on the next evaluation.
  void SetAvatar(const std::string& descriptor);

  /// The loaded controller, or nullptr when it is missing or failed to load (the error is logged).
  const ka::Controller* controller() const;
  /// Bone objects bound for the controller's bones (nullptr where the model has none).
  std::vector<SceneObject*> boundBones() const;

  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(TypeBuilder<AnimationGraph>& t);

 private:
  struct Instance {
    int state = -1;
    float time = 0;  ///< normalised, unbounded (loops count up)
    float prev = 0;
    bool fresh = true;  ///< events at its start time still fire
    float weight = 1;
    float startWeight = 1;  ///< weight when the current fade began
    bool exitFade = false;  ///< left through an exit-time transition: its end still plays out
  };
  struct LayerRt {
    std::vector<Instance> active;  ///< back() is the current state
    float weight = 1;
    float fadeDuration = 0;
    float fadeElapsed = 0;
    bool fading = false;
  };
  struct BoneRt {
    Ref<SceneObject> object;
    SceneObject* raw = nullptr;
    Vec3 restPosition;
    Quat restRotation;
  };
  struct RestCapture {
    Ref<SceneObject> object;
    Vec3 position;
    Quat rotation;
  };
  struct PendingEvent {
    const std::string* op;
    float weight;
  };

  bool EnsureLoaded() const;
  /// Index of the parameter with that id, or -1 (reported once per id).
  int ParamSlot(int id) const;
  void ResetRuntime();
  void BindBones();
  bool BonesStale() const;
  void StartTransition(int layer, const Transition& t);
  bool ConditionsMet(const Transition& t, const Instance& src, const StateDef& srcDef) const;
  void ConsumeTriggers(const Transition& t);
  void Advance(int layer, float dt);
  void MotionWeights(const StateDef& s, float* weights) const;
  float StateRate(const StateDef& s) const;
  void ApplyPose();
  void Warn(const std::string& line) const;

  // Loaded lazily, so fields written after the component was added still count.
  mutable std::shared_ptr<const ka::Controller> ctrl_;
  mutable std::string loadedController_;
  mutable bool loadFailed_ = false;
  mutable std::vector<float> values_;  ///< per parameter (bools and triggers as 0/1)
  mutable std::vector<LayerRt> layers_;
  std::shared_ptr<const ka::Avatar> avatar_;
  std::string loadedAvatar_;
  bool avatarLoaded_ = false;
  bool bonesBound_ = false;
  std::vector<BoneRt> bones_;
  std::vector<RestCapture> restCache_;
  std::vector<PendingEvent> events_;
  mutable std::vector<int> warnedIds_;
  // Scratch for the pose, sized to the controller's bones.
  std::vector<Quat> rot_, layerRot_;
  std::vector<Vec3> pos_, layerPos_;
  std::vector<float> cover_;
};

}  // namespace ka
