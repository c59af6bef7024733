#pragma once
#include <memory>
#include <string>

#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace ka {

class SceneObject;
class World;
class Collider;
struct Collision;

/// Bits telling the world which per-frame hooks a component type overrides, so that only those
/// components are visited each frame.
enum HookBits : unsigned {
  kHookUpdate = 1u << 0,
  kHookFixedUpdate = 1u << 1,
  kHookLateUpdate = 1u << 2,
};

/// Base of every behaviour. Hooks are called in the frame order of the world (see world.h).
class Component {
 public:
  Component() { token_->component = this; }
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  SceneObject& object() const { return *object_; }
  /// The transform is the object itself (see SceneObject).
  SceneObject& transform() const { return *object_; }
  World& world() const;

  bool enabled() const { return enabled_; }
  /// Disabling stops the per-frame hooks and calls OnDisable; routines and contact events go on.
  void setEnabled(bool enabled);
  /// Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const;
  bool started() const { return started_; }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnCollisionEnter(const Collision&) {}

  /// Runs the routine up to its first wait and keeps it going until it ends, is stopped, or this
  /// component's object is deactivated or removed.
  RoutineHandle StartRoutine(Routine routine);
  /// Stops the routine if it is still running; clears the handle.
  void StopRoutine(RoutineHandle& handle);
  void StopAllRoutines();
  bool IsRunning(RoutineHandle handle) const;

  /// Writes a plain line to the world's log.
  void Log(const std::string& line) const;

  const std::shared_ptr<LifeToken>& lifeToken() const { return token_; }
  /// Registered type name ("" for a type the registry does not know).
  const std::string& typeName() const;

 private:
  friend class World;
  friend class SceneObject;
  SceneObject* object_ = nullptr;
  std::shared_ptr<LifeToken> token_ = std::make_shared<LifeToken>();
  const struct TypeInfo* type_ = nullptr;
  unsigned hooks_ = 0;
  uint64_t serial_ = 0;
  bool enabled_ = true;
  bool awakened_ = false;
  bool started_ = false;
  bool enableCalled_ = false;  ///< OnEnable ran and OnDisable has not yet
  bool removing_ = false;
};

/// Which per-frame hooks T overrides (computed from its member function types).
template <class T>
constexpr unsigned HookMaskOf() {
  unsigned m = 0;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kHookUpdate;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>)
    m |= kHookFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>)
    m |= kHookLateUpdate;
  return m;
}

}  // namespace ka
