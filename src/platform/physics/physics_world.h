#pragma once
// The physics world of one game world, on Bullet. Stepped once per engine fixed step with the
// engine's fixed delta (never Bullet's own sub-steps). Trigger and collision events are collected
// after each step and dispatched in a stable order (object creation serials), so handlers may
// remove, spawn, re-parent or deactivate objects.
//
// Contact rules: a pair with a trigger reports enter, stay (every step) and exit when the layers
// interact and at least one side moves (a body or a mover); solid contacts involving a dynamic
// body report collision enter. Events reach every component, enabled or not, of each collider's
// object and of its body's object. A collider leaving the world (disabled, deactivated, removed)
// reports exit for its trigger pairs at once.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/subsystem.h"

namespace ka {

class World;
class SceneObject;
class Collider;
class PhysicsBody;
class CapsuleMover;
class Joint;

struct RaycastHit {
  Collider* collider = nullptr;
  PhysicsBody* body = nullptr;
  Vec3 point;
  Vec3 normal;
  float distance = 0;
};

/// What a capsule overlap found and how far to move the capsule out of it.
struct CapsulePush {
  Collider* collider = nullptr;
  Vec3 push;
};

/// Which layers interact: 32 layers, symmetric.
class LayerMatrix {
 public:
  LayerMatrix();
  bool Interact(int a, int b) const;
  void Ignore(int a, int b, bool ignore = true);
  /// Bit mask of the layers that interact with `layer`.
  unsigned MaskFor(int layer) const;

 private:
  unsigned rows_[32];
};

class PhysicsWorld : public Subsystem {
 public:
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  int Order() const override { return -100; }
  void FixedStep(World& world, float dt) override;

  World& world() const { return world_; }
  Vec3 gravity() const;
  void setGravity(Vec3 g);

  // --- layers ---
  LayerMatrix& layers() { return layers_; }
  const LayerMatrix& layers() const { return layers_; }
  /// Mask of the named layers; unknown names add nothing.
  unsigned GetMask(std::initializer_list<std::string_view> names) const;
  /// "" when assets/physics.json loaded cleanly, else what was wrong (file, entry, field).
  const std::string& configError() const { return configError_; }
  /// Reads an interaction matrix from physics.json text; on error the matrix stays as it was.
  [[nodiscard]] bool LoadLayerConfig(const std::string& text, const std::string& fileName);

  // --- queries (poses as of the last step for bodies; static colliders as they are now) ---
  /// Colliders whose shape overlaps the sphere, in creation order of their objects.
  std::vector<Collider*> OverlapSphere(Vec3 center, float radius, unsigned layerMask = ~0u,
                                       bool ignoreTriggers = false);
  bool CheckSphere(Vec3 center, float radius, unsigned layerMask = ~0u,
                   bool ignoreTriggers = false);
  /// Closest hit along the ray within maxDistance.
  bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, unsigned layerMask = ~0u,
               bool ignoreTriggers = false, RaycastHit* hit = nullptr);
  /// Closest hit of a sphere swept along the direction.
  bool SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                  unsigned layerMask = ~0u, bool ignoreTriggers = false, RaycastHit* hit = nullptr);

  /// First solid collider hit by an upright capsule swept from `from` (its centre) along the unit
  /// `direction`; colliders in `ignore`'s hierarchy are skipped.
  bool CapsuleSweep(float radius, float height, Vec3 from, Vec3 direction, float distance,
                    unsigned layerMask, const SceneObject* ignore, RaycastHit* hit);
  /// Solid colliders an upright capsule at `center` overlaps, with the push out of each.
  std::vector<CapsulePush> CapsuleOverlaps(float radius, float height, Vec3 center,
                                           unsigned layerMask, const SceneObject* ignore);

  // --- the step, in parts (FixedStep runs them in this order) ---
  /// Brings Bullet up to date with the components and object poses.
  void SyncToBullet();
  /// One Bullet step of dt seconds and the pose write-back of dynamic bodies.
  void Simulate(float dt);
  /// Reads the contact manifolds and queues enter/stay/exit and collision events.
  void CollectContactEvents();
  /// Calls the queued events' handlers.
  void DispatchContactEvents();

  /// Trigger pairs overlapping after the last step.
  size_t triggerPairCount() const;
  size_t bodyCount() const;
  /// Bodies that are not kinematic, and those of them asleep.
  size_t dynamicBodyCount() const;
  size_t sleepingBodyCount() const;

  // --- used by the components ---
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  /// Creates Bullet's side of a registered collider.
  void BuildCollider(Collider& c);
  void AddBody(PhysicsBody& b);
  void RemoveBody(PhysicsBody& b);
  void BodyChanged(PhysicsBody& b);
  void AddJoint(Joint& j);
  void RemoveJoint(Joint& j);
  /// Rebuilds the body in Bullet now if its colliders or flags changed.
  void Refresh(PhysicsBody& b);
  /// Moves a mover's collision object to its object's pose.
  void MoverMoved(CapsuleMover& m);

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  World& world_;
  LayerMatrix layers_;
  std::string configError_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ka
