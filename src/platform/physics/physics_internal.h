#pragma once
// Inside the physics module only: the Bullet-side records behind the components and the state of
// one PhysicsWorld (PhysicsWorld::Impl). The world's work is split by concern:
//   physics_world.cpp    the Bullet world, the step and the pose write-back
//   membership.cpp       colliders, bodies and movers joining and leaving the world
//   bullet_mirror.cpp    (re)building bodies, syncing moved poses, kinematic motion and sleep
//   contact_events.cpp   trigger and collision pairs, enter/stay/exit, dispatch
//   trigger_overlap.cpp  the exact overlap test of two shapes (triggers and sphere queries)
//   physics_queries.cpp  overlaps, rays and sweeps
//   layer_matrix.cpp     the layer matrix and physics.json
//   physics_body.cpp, joints.cpp   the components' own methods
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/physics_world.h"

namespace ka {

class CapsuleMover;
class Joint;

/// The user pointer of every Bullet object we add: who it stands for.
struct Proxy {
  enum Kind { kStatic, kTrigger, kMover, kBody };
  Kind kind = kStatic;
  Collider* single = nullptr;
  std::vector<Collider*> children;  ///< compound child index -> collider
  PhysicsBody* body = nullptr;      ///< the body it belongs to (triggers on a body too)
  bool dynamic = false;             ///< a body that is not kinematic
  bool empty = false;               ///< a body without solid colliders: touches nothing
  unsigned layerBits = 0;
  /// The character (the nearest object up the tree with a CapsuleMover) it belongs to, if any.
  const SceneObject* rig = nullptr;
  Collider* ColliderAt(int index) const;
};

struct ColliderState {
  Collider* c = nullptr;
  uint64_t id = 0;  ///< join order: ties between colliders of one object
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> co;  ///< own object: static, trigger or mover
  Proxy proxy;
  bool inBody = false;  ///< a solid collider whose shape lives in its body's rigid body
  bool built = false;   ///< Bullet's side exists (built at the next flush, after set-up code ran)
  bool mover = false;
  bool moverAwake = false;  ///< a mover moved since the step before: it may wake what it touches
  bool moverMoved = false;  ///< moved since the last step
  /// A mesh collider refused as part of this dynamic body (it stays static): the body keeps still
  /// rather than fall with nothing to stand on.
  PhysicsBody* refusedFor = nullptr;
  /// What it was built from: a later change to these rebuilds it.
  struct Signature {
    ShapeDesc shape;
    bool trigger = false;
    Vec3 center, scale;
    int layer = 0;
    size_t meshSize = 0;
    bool SameButScale(const Signature& o) const {
      return shape.kind == o.shape.kind && shape.size == o.shape.size &&
             shape.radius == o.shape.radius && shape.height == o.shape.height &&
             shape.direction == o.shape.direction && shape.vertices == o.shape.vertices &&
             trigger == o.trigger && center == o.center && layer == o.layer &&
             meshSize == o.meshSize;
    }
    bool operator==(const Signature& o) const { return SameButScale(o) && scale == o.scale; }
  } built_from;
  static Signature SignatureOf(const Collider& c) {
    Signature g;
    g.shape = c.Shape();
    g.trigger = c.IsTrigger;
    g.center = c.Center;
    g.scale = c.object().lossyScale();
    g.layer = c.object().layer();
    g.meshSize = g.shape.triangles ? g.shape.triangles->size() + g.shape.vertices->size() : 0;
    return g;
  }
};

struct BodyState {
  PhysicsWorld* owner = nullptr;
  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btCollisionShape> placeholder;
  Proxy proxy;
  btTransform offset, offsetInv;       ///< object frame -> body frame (centre of the shape)
  btTransform lastWritten;             ///< body pose as last written to or read from the object
  btVector3 preStepVelocity{0, 0, 0};  ///< before the last step: what a collision closed with
  bool inDynWorld = false;
  bool removing = false;  ///< leaving: its colliders must not rebuild it
  bool dirty = false;
  bool kinematic = false;       ///< kinematic in Bullet (IsKinematic, or held still)
  bool fieldKinematic = false;  ///< IsKinematic as built
  bool held = false;            ///< dynamic, but only refused mesh colliders: kept still
  /// Kinematic: moved since the last step (Bullet derives its velocity from the move), and
  /// whether it was in the last step's list (its velocity falls to zero once it stops).
  bool kinMoved = false;
  bool kinListed = false;
  bool deferred = false;  ///< in deferredBodies
  /// A kinematic body without solid colliders or dynamic joint partners: its velocity is derived
  /// on demand (SettleKinematicVelocity) from its poses at the last two steps.
  bool kinLazy = false;
  btTransform kinPrev = btTransform::getIdentity(), kinLast = btTransform::getIdentity();
  btScalar kinDt = 0;
  int depth = 0;
  std::vector<Joint*> joints;
  // Field values the Bullet body was built with: direct writes to the fields are noticed.
  float mass = 0, drag = 0, angularDrag = 0;
  bool useGravity = false;
  int detection = 0;
  bool Stale(const PhysicsBody& b) const;
};

struct ColliderKey {
  uint64_t serial = 0, id = 0;
  bool operator<(const ColliderKey& o) const {
    return serial != o.serial ? serial < o.serial : id < o.id;
  }
  bool operator==(const ColliderKey& o) const = default;
};

struct TriggerPair {
  bool announced = false;  ///< its enter was dispatched: leaving reports an exit
  Collider* a = nullptr;
  Collider* b = nullptr;
  ColliderKey ka, kb;  ///< ka < kb
  int touch = -1;      ///< solid contacts: index of its SolidTouch
};

/// Where two solid colliders met (kept apart from the pairs: triggers do not need it).
struct SolidTouch {
  Vec3 point, normalA;  ///< normalA points from b towards a
  Vec3 relA;            ///< b's velocity minus a's
};

struct ContactEvent {
  enum Kind : uint8_t { kEnter, kStay, kExit, kCollision };
  ContactEvent() = default;
  ContactEvent(Kind k, const TriggerPair& p) : a(p.a), b(p.b), touch(p.touch), kind(k) {}
  Collider* a = nullptr;  ///< the lower key of the pair
  Collider* b = nullptr;
  PhysicsBody* bodyA = nullptr;  ///< for exits: the bodies the colliders had
  PhysicsBody* bodyB = nullptr;
  int touch = -1;
  Kind kind = kEnter;
};

/// Below these speeds (m/s, rad/s) for kRestTime a body (its whole island) sleeps. Bullet's
/// linear default (0.8) freezes slow rolling bodies in plain view; its angular one (1.0) keeps
/// ragdolls awake for ever, their joints jitter at 1-2 rad/s while they lie still.
constexpr float kSleepLinear = 0.3f;
constexpr float kSleepAngular = 2.0f;
/// Seconds below the thresholds before sleeping (Bullet's own clock runs 2 s: the step adds
/// to it, so that ragdolls and props on flat ground are asleep within a few seconds).
constexpr float kRestTime = 1.0f;
/// Bullet's sleep clock ticks by a step's time; this makes it reach its 2 s in kRestTime.
void HurryDeactivation(btAlignedObjectArray<btRigidBody*>& bodies, btScalar timeStep);
/// No body moves faster (m/s): far beyond any push of the game, well inside float poses.
constexpr float kMaxSpeed = 1e4f;
/// Solid points closer than this count as touching.
constexpr float kTouchDistance = 0.005f;

/// Bullet's side of a joint.
struct JointConstraint {
  std::unique_ptr<btTypedConstraint> constraint;
};

btCollisionShape* CreateBulletShape(const Collider& c, Vec3 scale);
void ClampAngular(btRigidBody& rb, float cap);
/// At most kMaxSpeed: Bullet stops simulating a body whose swept bounds pass a million metres.
void ClampLinear(btRigidBody& rb);
inline btTransform ToBt(Vec3 p, Quat q) {
  return btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
}
inline btVector3 ToBt(Vec3 v) {
  return btVector3(v.x, v.y, v.z);
}
inline Vec3 FromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline Quat FromBt(const btQuaternion& q) {
  return {q.x(), q.y(), q.z(), q.w()};
}
inline bool SamePose(const btTransform& a, const btTransform& b) {
  return a.getOrigin() == b.getOrigin() && a.getBasis() == b.getBasis();
}
inline bool FinitePose(const btTransform& t) {
  const btVector3& o = t.getOrigin();
  const btMatrix3x3& m = t.getBasis();
  return std::isfinite(o.x()) && std::isfinite(o.y()) && std::isfinite(o.z()) &&
         std::isfinite(m[0].length2() + m[1].length2() + m[2].length2());
}
inline bool Finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
/// Gives a lazily tracked kinematic body the velocity Bullet would have derived at the last step.
void SettleKinematicVelocity(BodyState& s);
/// ShapesOverlap, with Bullet's own contact test for the shapes it leaves open (meshes).
bool ShapesOverlapAnyKind(btCollisionWorld& world, const btCollisionShape& a, const btTransform& ta,
                          const btCollisionShape& b, const btTransform& tb, bool touchCounts);
/// The character (nearest object up the tree with a CapsuleMover) of an object, if any.
const SceneObject* RigOf(const SceneObject& o);

/// The Bullet world with the game's rules in its step: the angular cap after the solver, and
/// only what moved updated (Bullet's own step visits every object).
class GameDynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  GameDynamicsWorld(btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s,
                    btCollisionConfiguration* c, PhysicsWorld::Impl* impl)
      : btDiscreteDynamicsWorld(d, b, s, c), impl_(impl) {}
  void integrateTransforms(btScalar timeStep) override;
  void saveKinematicState(btScalar timeStep) override;
  void updateAabbs() override;
  void updateActivationState(btScalar timeStep) override;

 private:
  PhysicsWorld::Impl* impl_;
};

/// Answers trigger pairs itself with an exact overlap test (no contact manifold, no penetration
/// solve) while Bullet's narrowphase handles the solid pairs.
class GameDispatcher : public btCollisionDispatcher {
 public:
  GameDispatcher(btCollisionConfiguration* c, PhysicsWorld::Impl* impl);
  PhysicsWorld::Impl* impl;

 private:
  static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                           const btDispatcherInfo& info);
};

struct PairFilter : btOverlapFilterCallback {
  const PhysicsWorld::Impl* impl = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

/// The mirrors on one scene object: what to update when it moves.
struct ObjectMirror {
  const SceneObject* object = nullptr;  ///< nullptr: a free slot
  std::vector<ColliderState*> colliders;
  PhysicsBody* body = nullptr;
};

struct PhysicsWorld::Impl {
  explicit Impl(PhysicsWorld& owner);
  ~Impl();

  PhysicsWorld& self;
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<GameDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<GameDynamicsWorld> dyn;
  PairFilter filter;

  std::vector<std::unique_ptr<ColliderState>> colliders;  // slots
  std::vector<int> freeSlots;
  std::vector<Collider*> pending;  // registered, not yet built
  uint64_t nextColliderId = 0;
  std::vector<PhysicsBody*> bodies;  // depth, then serial order
  bool bodiesUnsorted = false;
  std::vector<PhysicsBody*> dirtyBodies;
  std::vector<Joint*> joints;
  bool jointsDirty = false;

  // --- moved poses ---
  std::vector<ObjectMirror> mirrors;  ///< by the objects' watch slots
  std::vector<int32_t> freeMirrors;
  std::vector<PhysicsBody*> deferredBodies;  ///< moved kinematic bodies without solid colliders
  std::vector<const SceneObject*> moved;     ///< buffer for World::TakeMovedObjects
  std::vector<BodyState*> kinematicList;     ///< kinematic bodies Bullet derives a velocity for
  std::vector<ColliderState*> awakeMovers;
  std::unordered_set<std::string> reported;  ///< bad values already in the log

  // --- contacts ---
  std::vector<TriggerPair> stepTriggers;  ///< overlapping trigger pairs found by the last step
  std::vector<TriggerPair> prevTriggers, curTriggers;
  std::vector<TriggerPair> prevCollisions, curCollisions;
  std::vector<ContactEvent> queue;
  std::vector<SolidTouch> touches, queueTouches;

  bool PairAllowed(const Proxy& a, const Proxy& b) const;
  static unsigned LayerBit(const Collider& c) {
    int l = c.object().layer();
    return (l >= 0 && l <= 31) ? (1u << l) : 1u;
  }
  static ColliderKey KeyOf(const Collider& c, uint64_t id) { return {c.object().serial(), id}; }

  btTransform ColliderPose(const Collider& c) const {
    const SceneObject& o = c.object();
    Vec3 center = o.TransformPoint(c.Center);
    return ToBt(center, o.rotation());
  }
  // Object pose without scale.
  static btTransform ObjectPose(const SceneObject& o) { return ToBt(o.position(), o.rotation()); }

  void SortBodies();
  void MarkDirty(PhysicsBody& b) {
    if (!b.state() || b.state()->dirty) return;
    b.state()->dirty = true;
    dirtyBodies.push_back(&b);
  }
  /// Builds pending colliders and rebuilds changed bodies. Direct writes to body fields are looked
  /// for in every body only when `scanBodies` (the step); queries need geometry, not masses.
  void FlushDirty(bool scanBodies = true);
  btTransform ComputeOffset(PhysicsBody& b) const;
  void Rebuild(PhysicsBody& b);
  void FlushJoints();
  /// Brings Bullet up to the poses of the objects that moved since the last call.
  /// Kinematic bodies without solid colliders touch nothing and no query sees them: they wait for
  /// the step (`forStep`), where Bullet derives their velocity.
  void SyncMoved(bool forStep);
  void SyncCollider(ColliderState& cs);
  void SyncBody(PhysicsBody& b, bool forStep);
  /// A new shape for a collider whose scale changed, keeping its pairs and join order.
  void Reshape(ColliderState& cs);
  void ListKinematic(BodyState& s);
  void Watch(const SceneObject& o, ColliderState* cs, PhysicsBody* body, bool on);
  /// Called by Bullet's step: the kinematic motion since the last step, and sleep for the
  /// kinematic bodies and movers that stopped.
  void SaveKinematic(btScalar dt);
  void UpdateDynamicAabbs();
  /// Runs inside Bullet's collision dispatch for a broadphase pair with a trigger.
  void TestTriggerPair(const btCollisionObject& a, const btCollisionObject& b);
  /// A body whose simulation went non-finite goes back to its last pose, stopped.
  void Quarantine(PhysicsBody& b);
  /// One log line per object and problem: "<object path>: <Component>: <field>: ...".
  void BadValue(const SceneObject& o, const std::string& what);
  /// Wakes the dynamic bodies in contact with a collision object that leaves or changes.
  void WakeTouching(const btCollisionObject& co);
  /// Flushes pending builds and syncs moved poses: what every query needs first.
  void PrepareQuery();
  void DispatchList(std::vector<ContactEvent>& events, const std::vector<SolidTouch>& touchesOf);
  void MarkAnnounced(Collider& a, Collider& b);
};

}  // namespace ka
