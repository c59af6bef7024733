#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace ka {

class World;

/// An object of the loaded scene. It is its own transform: local pose relative to the parent,
/// world pose derived and cached. Created only through the World (load, spawn, CreateObject).
class SceneObject {
 public:
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  World& world() const { return *world_; }
  /// Creation serial: the stable order of every dispatch.
  uint64_t serial() const { return serial_; }

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void setLayer(int layer) { layer_ = layer; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Activation cascades to children: OnDisable on enabled components and the end of every
  /// routine their components started; re-activation calls Awake (first time) and OnEnable.
  void SetActive(bool active);
  /// Removal was asked for (it happens at the end of the frame).
  bool removing() const { return removing_; }
  /// A template asset held by the world, never part of a scene.
  bool isAsset() const { return asset_; }

  // --- transform ---
  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  void setLocalPosition(Vec3 p);
  void setLocalRotation(Quat r);
  void setLocalScale(Vec3 s);
  Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
  void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(Quat::Euler(degrees)); }
  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  void setPosition(Vec3 p);
  void setRotation(Quat r);
  void SetPositionAndRotation(Vec3 p, Quat r);
  Vec3 eulerAngles() const { return rotation().EulerAngles(); }
  void setEulerAngles(Vec3 degrees) { setRotation(Quat::Euler(degrees)); }
  Vec3 forward() const { return rotation() * Vec3::Forward(); }
  Vec3 right() const { return rotation() * Vec3::Right(); }
  Vec3 up() const { return rotation() * Vec3::Up(); }
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
  Vec3 InverseTransformDirection(Vec3 world) const { return rotation().Inverse() * world; }
  void Translate(Vec3 worldDelta) { setPosition(position() + worldDelta); }
  void Rotate(Vec3 localEulerDegrees) {
    setLocalRotation(localRotation_ * Quat::Euler(localEulerDegrees));
  }
  void LookAt(Vec3 worldTarget, Vec3 up = Vec3::Up());
  Mat4 localToWorld() const;
  /// Changes whenever the world pose may have changed (own or an ancestor's move), so systems
  /// that mirror poses can skip objects that stayed put.
  uint32_t poseVersion() const {
    UpdateWorld();
    return poseVersion_;
  }
  /// The mirror of poses (the physics world) watches the object under a slot of its own (-1: not
  /// watched): the first pose change after a read of its pose (own move or an ancestor's) puts it
  /// on the world's list of moved objects (World::TakeMovedObjects), so the mirror visits only
  /// what moved and finds its record by the slot.
  void WatchPose(int32_t slot) { watchSlot_ = slot; }
  int32_t watchSlot() const { return watchSlot_; }

  // --- hierarchy ---
  SceneObject* parent() const { return parent_; }
  const std::vector<SceneObject*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  SceneObject* child(int i) const { return children_[static_cast<size_t>(i)]; }
  SceneObject& root();
  /// Re-parents (nullptr: to the scene root). keepWorldPose keeps the world pose, else the local.
  void SetParent(SceneObject* parent, bool keepWorldPose = true);
  bool IsChildOf(const SceneObject& ancestor) const;
  /// Child path such as "HP/HP (2)", searched among children of any activity.
  SceneObject* Find(std::string_view path) const;
  /// Path of names from the scene root, for messages.
  std::string path() const;

  // --- components ---
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c), HookMaskOf<T>(), nullptr);
    return raw;
  }
  Component* AddComponent(std::unique_ptr<Component> c, unsigned hooks,
                          const struct TypeInfo* type);
  /// Removes the component at the end of the frame.
  void RemoveComponent(Component* c);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (!c->removing_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->removing_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  /// Depth first, this object first; inactive objects only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto* ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(includeInactive, out);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }

  const std::shared_ptr<LifeToken>& lifeToken() const { return token_; }

 private:
  friend class World;
  friend class Component;
  SceneObject(World& world, uint64_t serial, std::string name);
  void Attach(std::unique_ptr<Component> c, unsigned hooks, const struct TypeInfo* type);
  void MarkDirty() const;
  void UpdateWorld() const;
  void RecomputeActive();
  template <class T>
  void CollectInChildren(bool includeInactive, std::vector<T*>& out) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
      if (!c->removing_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto* ch : children_) ch->CollectInChildren<T>(includeInactive, out);
  }

  World* world_;
  uint64_t serial_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  ///< false until the object joins the scene
  bool live_ = false;               ///< joined the scene (staged and asset objects are not live)
  bool removing_ = false;
  bool asset_ = false;
  bool dontDestroyOnLoad_ = false;
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  std::shared_ptr<LifeToken> token_ = std::make_shared<LifeToken>();

  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_ = Vec3::One();
  mutable bool dirty_ = true;
  mutable uint32_t poseVersion_ = 0;
  int32_t watchSlot_ = -1;
  mutable int32_t movedSlot_ = -1;  ///< index in the world's moved list, or -1
  mutable Vec3 worldPosition_;
  mutable Quat worldRotation_;
  mutable Vec3 worldScale_ = Vec3::One();
};

}  // namespace ka
