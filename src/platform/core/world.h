#pragma once
// The world: every object of the running game, its clocks, its subsystems and the frame loop.
//
// Frame order (Step):
//   subsystems' BeginFrame (input)
//   fixed steps while the accumulator allows: FixedUpdate of every component, then the
//     subsystems' FixedStep (physics step and its trigger and collision events)
//   Start of components not yet started, then Update
//   routines that are due
//   subsystems' Animate (animation events call components)
//   LateUpdate
//   subsystems' Render
//   removals asked for during the frame (and those whose delay ran out), a queued scene load
//   subsystems' EndFrame
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/routine.h"
#include "platform/core/scene_object.h"
#include "platform/core/subsystem.h"
#include "platform/core/time.h"

namespace ka {

class Registry;
class SceneManager;
class RoutineScheduler;

/// Application settings and requests that a window or the headless loop acts on.
struct Application {
  int targetFrameRate = -1;  ///< -1: no cap beyond vsync
  bool quitRequested = false;
  std::vector<std::string> openedUrls;  ///< every OpenURL, in order (headless runs keep them)
  bool headless = true;
  /// Called by OpenURL in window mode; left empty when headless.
  std::function<void(const std::string&)> openUrl;
  void Quit() { quitRequested = true; }
  void OpenURL(const std::string& url) {
    openedUrls.push_back(url);
    if (openUrl) openUrl(url);
  }
};

struct WorldOptions {
  uint64_t seed = 1;
  std::string assetsDir;                     ///< default: the source tree's assets/
  std::shared_ptr<const Registry> registry;  ///< default: the engine's own types only
  bool logToStderr = true;
};

class World {
 public:
  explicit World(const WorldOptions& options = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // --- objects ---
  /// A new active object, live at once (Awake and OnEnable run as components are added).
  SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
  /// Removal at the end of the frame, or once `delay` seconds of scaled time have passed.
  void Remove(SceneObject& object, float delay = 0);
  void Remove(Component& component);
  /// Copies an object tree (a template asset or a scene object) with its components and their
  /// designer fields; references inside the tree point to the copies.
  SceneObject& Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
  SceneObject& Instantiate(const SceneObject& original, Vec3 position, Quat rotation,
                           SceneObject* parent = nullptr);
  /// Survives scene loads (only root objects can).
  void DontDestroyOnLoad(SceneObject& object);

  /// Live objects in creation order (children included).
  template <class F>
  void ForEachObject(F&& f, bool includeInactive = false) const {
    for (size_t i = 0; i < objects_.size(); ++i) {
      SceneObject* o = objects_[i].get();
      if (!o || !o->live_ || o->removing_) continue;
      if (!includeInactive && !o->activeInHierarchy_) continue;
      f(*o);
    }
  }
  SceneObject* FindByName(std::string_view name, bool includeInactive = false) const;
  /// First active object with the tag.
  SceneObject* FindWithTag(std::string_view tag) const;
  std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
  /// Object by path from the scene root ("Canvas/HUD/Health").
  SceneObject* FindPath(std::string_view path) const;
  std::vector<SceneObject*> Roots() const;
  template <class T>
  T* FindComponent(bool includeInactive = false) const {
    T* found = nullptr;
    ForEachObject(
        [&](SceneObject& o) {
          if (!found)
            if (auto* t = o.GetComponent<T>())
              if (includeInactive || t->enabled()) found = t;
        },
        includeInactive);
    return found;
  }
  template <class T>
  std::vector<T*> FindComponents(bool includeInactive = false) const {
    std::vector<T*> out;
    ForEachObject(
        [&](SceneObject& o) {
          for (auto* t : o.GetComponents<T>()) out.push_back(t);
        },
        includeInactive);
    return out;
  }
  size_t liveObjectCount() const;

  // --- frame ---
  /// One frame with `realDelta` seconds of real time (clamped to time().maximumDeltaTime).
  void Step(float realDelta);
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Random& random() { return random_; }
  Log& log() { return log_; }
  Application& app() { return app_; }
  const Registry& registry() const { return *registry_; }
  SceneManager& scenes() { return *scenes_; }
  RoutineScheduler& routines() { return *routines_; }
  const std::string& assetsDir() const { return assetsDir_; }
  /// Layers are the bits of 32-bit masks.
  static constexpr size_t kMaxLayers = 32;
  /// Layer names, index = layer number (filled from assets/physics.json by the physics module).
  std::vector<std::string>& layerNames() { return layerNames_; }
  int LayerFromName(std::string_view name) const;
  /// Counts every transform write in the world; a mirror that saw the same count has nothing new.
  uint64_t poseEpoch() const { return poseEpoch_; }
  /// Watched objects (SceneObject::WatchPose) whose pose changed since the last call, each once,
  /// in the order they moved; `out` is replaced (its buffer is reused).
  void TakeMovedObjects(std::vector<const SceneObject*>& out);

  // --- subsystems ---
  void AddSystem(std::unique_ptr<Subsystem> system);
  template <class S>
  S* system() const {
    auto it = systemIndex_.find(std::type_index(typeid(S)));
    return it == systemIndex_.end() ? nullptr : static_cast<S*>(it->second);
  }
  /// The subsystem of type S, created (S(World&)) on first use.
  template <class S>
  S& ensureSystem() {
    if (auto* s = system<S>()) return *s;
    auto owned = std::make_unique<S>(*this);
    S& ref = *owned;
    AddSystemAs(std::type_index(typeid(S)), std::move(owned));
    return ref;
  }
  /// Every subsystem in stage order. One created meanwhile joins from the next walk on.
  template <class F>
  void ForEachSystem(F&& f) {
    EachSystem(f);
  }

  // --- used by the data layer ---
  /// An object that is not yet part of the scene: no hooks run until Commit.
  SceneObject& CreateStaged(std::string name, SceneObject* parent);
  /// Brings staged objects into the scene: Awake and OnEnable in creation order.
  void Commit(const std::vector<SceneObject*>& staged);
  /// Deletes staged objects without calling any hook (a load that failed).
  void DiscardStaged(const std::vector<SceneObject*>& staged);
  /// Marks a staged tree as a template asset kept by the world.
  void KeepAsAsset(SceneObject& root);
  /// Removes every live object at once except those that survive loads (used by scene loads).
  void ClearScene();
  /// Runs pending removals now.
  void FlushRemovals();
  void ResetSceneClock();

  // --- used by SceneObject and Component ---
  void OnComponentAttached(Component& c);
  void ActivationChanged(SceneObject& o, bool wasActive);
  void EnableComponent(Component& c);
  void DisableComponent(Component& c);
  void DeactivateHooks(Component& c);

 private:
  void AddSystemAs(std::type_index type, std::unique_ptr<Subsystem> system);
  template <class F>
  void EachSystem(F&& f) {
    // A copy, since a stage may create a subsystem (ensureSystem from a component hook).
    Subsystem* local[32];
    const size_t n = ordered_.size();
    if (n > 32) {
      std::vector<Subsystem*> many = ordered_;
      for (auto* s : many) f(*s);
      return;
    }
    std::copy(ordered_.begin(), ordered_.end(), local);
    for (size_t i = 0; i < n; ++i) f(*local[i]);
  }
  std::vector<SceneObject*> CloneStaged(const SceneObject& original, SceneObject* parent);
  void RunStarts();
  template <class F>
  void Dispatch(std::vector<Component*>& list, F&& call);
  void DestroyTree(SceneObject& o);
  void CompactLists();
  uint64_t NextSerial() { return ++serialCounter_; }

  Time time_;
  Random random_;
  Log log_;
  Application app_;
  std::string assetsDir_;
  std::shared_ptr<const Registry> registry_;
  std::unique_ptr<SceneManager> scenes_;
  std::unique_ptr<RoutineScheduler> routines_;
  std::vector<std::string> layerNames_;

  uint64_t serialCounter_ = 0;
  uint64_t poseEpoch_ = 0;
  std::vector<const SceneObject*> movedObjects_;  // before objects_: outlives them
  std::vector<std::unique_ptr<SceneObject>> objects_;  // creation order; null once freed
  std::vector<Component*> updateList_, fixedList_, lateList_, pendingStart_;
  bool listsDirty_ = false;
  std::vector<SceneObject*> removeQueue_;
  std::vector<Component*> removeComponentQueue_;
  struct DelayedRemoval {
    Ref<SceneObject> object;
    float at;
  };
  std::vector<DelayedRemoval> delayedRemovals_;

  std::vector<std::unique_ptr<Subsystem>> systems_;  // ownership, in creation order
  std::vector<Subsystem*> ordered_;                  // by Order(), for the stages
  std::map<std::type_index, Subsystem*> systemIndex_;

  friend class SceneObject;
  friend class Component;
};

}  // namespace ka
