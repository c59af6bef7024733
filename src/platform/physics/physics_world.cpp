#include "platform/physics/physics_world.h"
#include "platform/core/text_file.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/physics/capsule_mover.h"
#include "platform/physics/collider.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics_body.h"

namespace ka {

// --- Bullet-side records (kept out of the headers) ---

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
  uint32_t syncedPose = 0;                ///< the object's pose version last copied to Bullet
  Vec3 syncedCenter;
  bool synced = false;
  Proxy proxy;
  bool inBody = false;  ///< a solid collider whose shape lives in its body's rigid body
  bool built = false;   ///< Bullet's side exists (built at the next flush, after set-up code ran)
  /// What it was built from: a later change to these rebuilds it.
  struct Signature {
    ShapeDesc shape;
    bool trigger = false;
    Vec3 center, scale;
    int layer = 0;
    size_t meshSize = 0;
    bool operator==(const Signature& o) const {
      return shape.kind == o.shape.kind && shape.size == o.shape.size &&
             shape.radius == o.shape.radius && shape.height == o.shape.height &&
             shape.direction == o.shape.direction && shape.vertices == o.shape.vertices &&
             trigger == o.trigger && center == o.center && scale == o.scale && layer == o.layer &&
             meshSize == o.meshSize;
    }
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
  uint32_t syncedPose = 0;  ///< the object's pose version last looked at by SyncPoses
  bool synced = false;
  bool removing = false;  ///< leaving: its colliders must not rebuild it
  bool dirty = false;
  bool kinematic = false;
  int depth = 0;
  std::vector<Joint*> joints;
  // Field values the Bullet body was built with: direct writes to the fields are noticed.
  float mass = 0, drag = 0, angularDrag = 0;
  bool useGravity = false;
  int detection = 0;
  bool Stale(const PhysicsBody& b) const {
    return b.Mass != mass || b.IsKinematic != kinematic || b.UseGravity != useGravity ||
           b.CollisionDetection != detection || b.Drag != drag || b.AngularDrag != angularDrag;
  }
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

constexpr float kSleepLinear = 0.15f;
constexpr float kSleepAngular = 0.15f;
/// Solid points closer than this count as touching.
constexpr float kTouchDistance = 0.005f;

/// Bullet's side of a joint.
struct JointConstraint {
  std::unique_ptr<btTypedConstraint> constraint;
};

btCollisionShape* CreateBulletShape(const Collider& c, Vec3 scale);
void ClampAngular(btRigidBody& rb, float cap);
btTransform ToBt(Vec3 p, Quat q);
btVector3 ToBt(Vec3 v);
Vec3 FromBt(const btVector3& v);
Quat FromBt(const btQuaternion& q);

// --- layer matrix ---

LayerMatrix::LayerMatrix() {
  for (auto& r : rows_) r = ~0u;
}

bool LayerMatrix::Interact(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return true;
  return (rows_[a] >> b) & 1u;
}

void LayerMatrix::Ignore(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  if (ignore) {
    rows_[a] &= ~(1u << b);
    rows_[b] &= ~(1u << a);
  } else {
    rows_[a] |= 1u << b;
    rows_[b] |= 1u << a;
  }
}

unsigned LayerMatrix::MaskFor(int layer) const {
  if (layer < 0 || layer > 31) return ~0u;
  return rows_[layer];
}

namespace {

/// The angular speed cap has to act after the solver and before integration: joints feed the
/// solver velocities that a cap applied anywhere else lets through.
class CappedDynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void integrateTransforms(btScalar timeStep) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* rb = m_nonStaticRigidBodies[i];
      if (!rb->isActive() || rb->isStaticOrKinematicObject()) continue;
      auto* proxy = static_cast<Proxy*>(rb->getUserPointer());
      if (!proxy || !proxy->body) continue;
      ClampAngular(*rb, proxy->body->MaxAngularVelocity);
    }
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
  }
};

struct PairFilter : btOverlapFilterCallback {
  const PhysicsWorld::Impl* impl = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

const SceneObject* RigOf(const SceneObject& o) {
  for (const SceneObject* p = &o; p; p = p->parent())
    if (p->GetComponent<CapsuleMover>()) return p;
  return nullptr;
}

bool SamePose(const btTransform& a, const btTransform& b) {
  return a.getOrigin() == b.getOrigin() && a.getBasis() == b.getBasis();
}

int DepthOf(const SceneObject& o) {
  int d = 0;
  for (const SceneObject* p = o.parent(); p; p = p->parent()) ++d;
  return d;
}

}  // namespace

void ClampAngular(btRigidBody& rb, float cap) {
  if (!(cap > 0)) return;
  btVector3 w = rb.getAngularVelocity();
  btScalar len2 = w.length2();
  if (!std::isfinite(len2)) {
    rb.setAngularVelocity(btVector3(0, 0, 0));
    return;
  }
  if (len2 > cap * cap) rb.setAngularVelocity(w * (cap / std::sqrt(len2)));
}

btTransform ToBt(Vec3 p, Quat q) {
  return btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
}
Vec3 FromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
Quat FromBt(const btQuaternion& q) {
  return {q.x(), q.y(), q.z(), q.w()};
}
btVector3 ToBt(Vec3 v) {
  return btVector3(v.x, v.y, v.z);
}

Collider* Proxy::ColliderAt(int index) const {
  if (children.size() > 1) {
    if (index >= 0 && static_cast<size_t>(index) < children.size())
      return children[static_cast<size_t>(index)];
    return nullptr;
  }
  if (single) return single;
  return children.empty() ? nullptr : children[0];
}

// --- the implementation state ---

struct PhysicsWorld::Impl {
  explicit Impl(PhysicsWorld& owner) : self(owner) {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    dyn = std::make_unique<CappedDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                config.get());
    dyn->setGravity(btVector3(0, -9.81f, 0));
    filter.impl = this;
    dyn->getPairCache()->setOverlapFilterCallback(&filter);
  }
  ~Impl() {
    // Whatever components are still registered leave quietly; Bullet objects go before the world.
    for (auto& j : joints)
      if (j->constraint_) {
        dyn->removeConstraint(j->constraint_->constraint.get());
        delete j->constraint_;
        j->constraint_ = nullptr;
      }
    for (auto& c : colliders)
      if (c) {
        if (c->co) dyn->removeCollisionObject(c->co.get());
        c->c->inWorld_ = false;
        c->c->physics_ = nullptr;
      }
    for (auto* b : bodies) {
      if (b->state_->inDynWorld) dyn->removeRigidBody(b->state_->rb.get());
      delete b->state_;
      b->state_ = nullptr;
    }
  }

  PhysicsWorld& self;
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<CappedDynamicsWorld> dyn;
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
  uint64_t syncedEpoch = ~uint64_t{0};  ///< the world's pose epoch at the last pose sync
  int builtSinceSync = 0;               ///< colliders and bodies (re)built since then

  std::vector<TriggerPair> prevTriggers, curTriggers;
  std::vector<TriggerPair> prevCollisions, curCollisions;
  std::vector<ContactEvent> queue;
  std::vector<SolidTouch> touches, queueTouches;

  bool PairAllowed(const Proxy& a, const Proxy& b) const {
    if (a.empty || b.empty) return false;
    if (a.body && a.body == b.body) return false;
    bool anyLayer = false;
    for (unsigned bits = a.layerBits; bits && !anyLayer; bits &= bits - 1) {
      int l = __builtin_ctz(bits);
      anyLayer = (self.layers_.MaskFor(l) & b.layerBits) != 0;
    }
    if (!anyLayer) return false;
    const bool trig = a.kind == Proxy::kTrigger || b.kind == Proxy::kTrigger;
    // A character's own trigger volumes (contact volume, grab zone, aim point) always overlap its
    // own capsule and bones: nothing reacts to those pairs, and each would cost a deep
    // penetration solve at every step.
    if (trig && a.rig && a.rig == b.rig) return false;
    auto moves = [](const Proxy& p) { return p.body != nullptr || p.kind == Proxy::kMover; };
    if (trig) return moves(a) || moves(b);
    return a.dynamic || b.dynamic;
  }

  static unsigned LayerBit(const Collider& c) {
    int l = c.object().layer();
    return (l >= 0 && l <= 31) ? (1u << l) : 1u;
  }

  static ColliderKey KeyOf(const Collider& c, uint64_t id) { return {c.object().serial(), id}; }
  uint64_t IdOf(const Collider& c) const { return colliders[static_cast<size_t>(c.slot_)]->id; }

  btTransform ColliderPose(const Collider& c) const {
    const SceneObject& o = c.object();
    Vec3 center = o.TransformPoint(c.Center);
    return ToBt(center, o.rotation());
  }

  // Object pose without scale.
  static btTransform ObjectPose(const SceneObject& o) { return ToBt(o.position(), o.rotation()); }

  void SortBodies() {
    if (!bodiesUnsorted) return;
    for (auto* b : bodies) b->state_->depth = DepthOf(b->object());
    std::stable_sort(bodies.begin(), bodies.end(), [](PhysicsBody* x, PhysicsBody* y) {
      if (x->state_->depth != y->state_->depth) return x->state_->depth < y->state_->depth;
      return x->object().serial() < y->object().serial();
    });
    bodiesUnsorted = false;
  }

  void MarkDirty(PhysicsBody& b) {
    if (!b.state_ || b.state_->dirty) return;
    b.state_->dirty = true;
    dirtyBodies.push_back(&b);
  }

  /// Builds pending colliders and rebuilds changed bodies. Direct writes to body fields are looked
  /// for in every body only when `scanBodies` (the step); queries need geometry, not masses.
  void FlushDirty(bool scanBodies = true) {
    if (!pending.empty()) {
      std::vector<Collider*> list;
      list.swap(pending);
      for (auto* c : list)
        if (c->inWorld_) self.BuildCollider(*c);
    }
    if (scanBodies)
      for (auto* b : bodies)
        if (!b->state_->dirty && b->state_->Stale(*b)) MarkDirty(*b);
    while (!dirtyBodies.empty()) {
      std::vector<PhysicsBody*> list;
      list.swap(dirtyBodies);
      for (auto* b : list)
        if (b->state_ && b->state_->dirty) Rebuild(*b);
    }
    if (jointsDirty) FlushJoints();
  }

  /// The frame of the body in Bullet relative to its object: the centre of its only collider, so
  /// that the centre of mass sits where the shape is. It depends only on which collider
  /// components exist, not on which are enabled, so switching bone colliders keeps joint frames.
  btTransform ComputeOffset(PhysicsBody& b) const {
    const Collider* only = nullptr;
    int count = 0;
    for (Collider* c : b.object().GetComponentsInChildren<Collider>(true)) {
      if (c->IsTrigger || dynamic_cast<CapsuleMover*>(c) || dynamic_cast<MeshCollider*>(c))
        continue;
      if (c->object().GetComponentInParent<PhysicsBody>() != &b) continue;
      only = c;
      ++count;
    }
    btTransform off;
    off.setIdentity();
    if (count != 1) return off;
    btTransform bodyPose = ObjectPose(b.object());
    return bodyPose.inverse() * ColliderPose(*only);
  }

  void Rebuild(PhysicsBody& b);
  void FlushJoints();
  void SyncPoses(bool forStep);
  void DispatchList(std::vector<ContactEvent>& events, const std::vector<SolidTouch>& touchesOf);
  void MarkAnnounced(Collider& a, Collider& b) {
    TriggerPair p;
    p.ka = {a.object().serial(), a.joinId_};
    p.kb = {b.object().serial(), b.joinId_};
    auto it = std::lower_bound(prevTriggers.begin(), prevTriggers.end(), p,
                               [](const TriggerPair& x, const TriggerPair& y) {
                                 return x.ka != y.ka ? x.ka < y.ka : x.kb < y.kb;
                               });
    if (it != prevTriggers.end() && it->ka == p.ka && it->kb == p.kb) it->announced = true;
  }
};

namespace {
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  auto* a = static_cast<btCollisionObject*>(p0->m_clientObject);
  auto* b = static_cast<btCollisionObject*>(p1->m_clientObject);
  auto* pa = static_cast<Proxy*>(a->getUserPointer());
  auto* pb = static_cast<Proxy*>(b->getUserPointer());
  if (!pa || !pb) return false;
  return impl->PairAllowed(*pa, *pb);
}
}  // namespace

void PhysicsWorld::Impl::Rebuild(PhysicsBody& b) {
  BodyState& s = *b.state_;
  s.dirty = false;
  s.synced = false;
  ++builtSinceSync;
  btRigidBody& rb = *s.rb;
  btVector3 lin = rb.getLinearVelocity(), ang = rb.getAngularVelocity();
  const bool wasKinematic = s.kinematic;
  if (s.inDynWorld) {
    dyn->removeRigidBody(&rb);
    s.inDynWorld = false;
  }
  btTransform newOffset = ComputeOffset(b);
  if (!SamePose(newOffset, s.offset)) {
    s.offset = newOffset;
    s.offsetInv = newOffset.inverse();
    for (auto* j : s.joints) j->dirty_ = true;
    jointsDirty = jointsDirty || !s.joints.empty();
  }
  // Solid colliders of this body, in the order they joined.
  std::vector<ColliderState*> solids;
  for (auto& cs : colliders)
    if (cs && cs->inBody && cs->c->body_ == &b && cs->shape) solids.push_back(cs.get());
  std::sort(solids.begin(), solids.end(),
            [](ColliderState* x, ColliderState* y) { return x->id < y->id; });

  s.compound.reset();
  s.proxy = Proxy{};
  s.proxy.kind = Proxy::kBody;
  s.proxy.body = &b;
  s.proxy.rig = RigOf(b.object());
  btCollisionShape* shape = nullptr;
  btTransform bodyPose = ObjectPose(b.object());
  if (solids.empty()) {
    shape = s.placeholder.get();
    s.proxy.empty = true;
  } else {
    btTransform rel0 = bodyPose.inverse() * ColliderPose(*solids[0]->c);
    if (solids.size() == 1 && SamePose(rel0, s.offset)) {
      shape = solids[0]->shape.get();
      s.proxy.single = solids[0]->c;
    } else {
      s.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(solids.size()));
      for (auto* cs : solids) {
        btTransform child = s.offsetInv * bodyPose.inverse() * ColliderPose(*cs->c);
        s.compound->addChildShape(child, cs->shape.get());
        s.proxy.children.push_back(cs->c);
      }
      shape = s.compound.get();
    }
    for (auto* cs : solids) s.proxy.layerBits |= LayerBit(*cs->c);
  }
  rb.setCollisionShape(shape);
  s.kinematic = b.IsKinematic;
  s.mass = b.Mass;
  s.useGravity = b.UseGravity;
  s.detection = b.CollisionDetection;
  s.drag = b.Drag;
  s.angularDrag = b.AngularDrag;
  s.proxy.dynamic = !s.kinematic && !s.proxy.empty;
  int flags = rb.getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (s.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  if (s.proxy.empty) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  rb.setCollisionFlags(flags);
  if (s.kinematic) {
    rb.setMassProps(0, btVector3(0, 0, 0));
  } else {
    btScalar mass = std::max(b.Mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    shape->calculateLocalInertia(mass, inertia);
    rb.setMassProps(mass, inertia);
  }
  rb.updateInertiaTensor();
  btTransform pose = bodyPose * s.offset;
  rb.setWorldTransform(pose);
  if (!wasKinematic || !s.kinematic) rb.setInterpolationWorldTransform(pose);
  rb.setCenterOfMassTransform(pose);
  s.lastWritten = pose;
  rb.setDamping(1 - std::exp(-std::max(b.Drag, 0.0f)),
                1 - std::exp(-std::max(b.AngularDrag, 0.0f)));
  if (b.CollisionDetection == 1 && !solids.empty()) {
    btVector3 mn, mx;
    shape->getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 ext = (mx - mn) * 0.5f;
    btScalar r = std::max(std::min({ext.x(), ext.y(), ext.z()}), btScalar(0.005));
    rb.setCcdMotionThreshold(r * 0.5f);
    rb.setCcdSweptSphereRadius(r * 0.8f);
  } else {
    rb.setCcdMotionThreshold(0);
    rb.setCcdSweptSphereRadius(0);
  }
  rb.setUserPointer(&s.proxy);
  // Bullet's default thresholds freeze slow rolling bodies in plain view.
  rb.setSleepingThresholds(kSleepLinear, kSleepAngular);
  dyn->addRigidBody(&rb, 1, -1);
  s.inDynWorld = true;
  if (s.kinematic) {
    rb.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    rb.forceActivationState(ACTIVE_TAG);
    rb.setDeactivationTime(0);
  }
  if (b.UseGravity && !s.kinematic) {
    rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(dyn->getGravity());
  } else {
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(btVector3(0, 0, 0));
  }
  // The switch keeps the motion: a kinematic bone's derived velocity becomes the ragdoll's.
  if (s.kinematic && !wasKinematic) {
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
  } else {
    rb.setLinearVelocity(lin);
    rb.setAngularVelocity(ang);
  }
  ClampAngular(rb, b.MaxAngularVelocity);
  // Bullet does not clear the pair cache when only the shape changes; re-adding did that.
}

void PhysicsWorld::Impl::FlushJoints() {
  jointsDirty = false;
  for (Joint* j : joints) {
    if (!j->dirty_) continue;
    if (j->constraint_) {
      dyn->removeConstraint(j->constraint_->constraint.get());
      delete j->constraint_;
      j->constraint_ = nullptr;
    }
    PhysicsBody* a = j->object().GetComponent<PhysicsBody>();
    PhysicsBody* b = j->ConnectedBody.get();
    if (!a || !b || a == b || !a->state_ || !b->state_ || !a->state_->inDynWorld ||
        !b->state_->inDynWorld) {
      continue;  // stays dirty until both bodies are there
    }
    j->dirty_ = false;
    Vec3 x = j->Axis.Normalized();
    if (x.SqrLength() < 0.5f) x = {1, 0, 0};
    Vec3 hint = {0, 0, 1};
    if (auto* ct = dynamic_cast<ConeTwistJoint*>(j)) hint = ct->SwingAxis;
    Vec3 z = hint - x * Dot(hint, x);
    if (z.SqrLength() < 1e-6f)
      z = std::fabs(x.y) < 0.9f ? Cross(x, Vec3{0, 1, 0}) : Cross(x, Vec3{1, 0, 0});
    z = z.Normalized();
    Vec3 y = Cross(z, x);
    // Bullet twists a cone about the frame's x axis and turns a hinge about its z axis.
    btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    if (dynamic_cast<HingeJoint*>(j))
      basis = btMatrix3x3(y.x, z.x, x.x, y.y, z.y, x.y, y.z, z.z, x.z);
    btTransform local(basis, ToBt(j->Anchor));
    // The anchor is in the object's unscaled frame scaled by its scale, as transforms place it.
    Vec3 s = j->object().lossyScale();
    local.setOrigin(ToBt(Scale(j->Anchor, s)));
    btTransform world = ObjectPose(j->object()) * local;
    btTransform frameA = a->state_->rb->getWorldTransform().inverse() * world;
    btTransform frameB = b->state_->rb->getWorldTransform().inverse() * world;
    btTypedConstraint* made = nullptr;
    if (auto* ct = dynamic_cast<ConeTwistJoint*>(j)) {
      auto* c = new btConeTwistConstraint(*a->state_->rb, *b->state_->rb, frameA, frameB);
      c->setLimit(std::fabs(ct->Swing1Limit) * kDeg2Rad, std::fabs(ct->Swing2Limit) * kDeg2Rad,
                  std::fabs(ct->TwistLimit) * kDeg2Rad);
      made = c;
    } else if (auto* h = dynamic_cast<HingeJoint*>(j)) {
      auto* c = new btHingeConstraint(*a->state_->rb, *b->state_->rb, frameA, frameB, false);
      c->setLimit(std::min(h->LowerLimit, h->UpperLimit) * kDeg2Rad,
                  std::max(h->LowerLimit, h->UpperLimit) * kDeg2Rad);
      made = c;
    }
    if (!made) continue;
    j->constraint_ = new JointConstraint{std::unique_ptr<btTypedConstraint>(made)};
    // Bones joined to each other never collide with each other.
    dyn->addConstraint(made, true);
  }
}

void PhysicsWorld::Impl::SyncPoses(bool forStep) {
  // Between steps, queries that follow each other with no transform written in between (the
  // sweeps of one move) have nothing to mirror. New colliders are built with their pose.
  const uint64_t epoch = self.world_.poseEpoch();
  if (!forStep && epoch == syncedEpoch && builtSinceSync == 0) return;
  syncedEpoch = epoch;
  builtSinceSync = 0;
  for (auto& cs : colliders) {
    if (!cs || !cs->co) continue;
    // Most colliders did not move since the last sync: skip them without building a pose.
    const uint32_t version = cs->c->object().poseVersion();
    if (cs->synced && cs->syncedPose == version && cs->syncedCenter == cs->c->Center) continue;
    cs->synced = true;
    cs->syncedPose = version;
    cs->syncedCenter = cs->c->Center;
    btTransform p = ColliderPose(*cs->c);
    if (SamePose(p, cs->co->getWorldTransform())) continue;
    cs->co->setWorldTransform(p);
    cs->co->setInterpolationWorldTransform(p);
    dyn->updateSingleAabb(cs->co.get());
  }
  for (auto* b : bodies) {
    BodyState& s = *b->state_;
    if (!s.inDynWorld) continue;
    const uint32_t version = b->object().poseVersion();
    const bool moved = !s.synced || s.syncedPose != version;
    s.synced = true;
    s.syncedPose = version;
    // A kinematic body is set at every step, moved or not; between steps only what moved counts.
    if (!moved && (!s.kinematic || !forStep)) continue;
    btRigidBody& rb = *s.rb;
    btTransform p = ObjectPose(b->object()) * s.offset;
    if (s.kinematic) {
      // Set every step, moved or not, so Bullet derives the velocity of the animated motion.
      if (forStep || !SamePose(p, rb.getWorldTransform())) {
        rb.setWorldTransform(p);
        dyn->updateSingleAabb(&rb);
      }
    } else if (!SamePose(p, s.lastWritten)) {
      // The object was moved by hand: the body follows (a teleport keeps its velocity).
      rb.setWorldTransform(p);
      rb.setInterpolationWorldTransform(p);
      rb.setCenterOfMassTransform(p);
      rb.activate(true);
      dyn->updateSingleAabb(&rb);
      s.lastWritten = p;
    }
  }
}

// --- PhysicsWorld ---

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<Impl>(*this)) {
  const std::string path = world.assetsDir() + "/physics.json";
  if (auto text = ReadTextFile(path))
    if (!LoadLayerConfig(*text, path)) world.log().Write(configError_);
}

PhysicsWorld::~PhysicsWorld() = default;

bool PhysicsWorld::LoadLayerConfig(const std::string& text, const std::string& fileName) {
  auto doc = nlohmann::json::parse(text, nullptr, false);
  auto fail = [&](const std::string& what) {
    configError_ = fileName + ": " + what;
    return false;
  };
  if (doc.is_discarded()) return fail("not valid JSON");
  if (!doc.is_object()) return fail("the top level must be an object");
  LayerMatrix m;
  std::vector<std::string> names;
  if (doc.contains("layers")) {
    if (!doc["layers"].is_array()) return fail("layers: must be an array of names");
    for (size_t i = 0; i < doc["layers"].size(); ++i) {
      auto& n = doc["layers"][i];
      if (!n.is_string()) return fail("layers[" + std::to_string(i) + "]: must be a string");
      names.push_back(n.get<std::string>());
    }
    if (names.size() > 32)
      return fail("layers: at most 32 layers, got " + std::to_string(names.size()));
  } else {
    names = world_.layerNames();
  }
  auto find = [&](const std::string& n) {
    for (size_t i = 0; i < names.size(); ++i)
      if (!names[i].empty() && names[i] == n) return static_cast<int>(i);
    return -1;
  };
  if (doc.contains("ignore")) {
    auto& ig = doc["ignore"];
    if (!ig.is_array()) return fail("ignore: must be an array of [layer, layer] pairs");
    for (size_t i = 0; i < ig.size(); ++i) {
      const std::string where = "ignore[" + std::to_string(i) + "]: ";
      auto& p = ig[i];
      if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string())
        return fail(where + "must be a pair of layer names");
      int a = find(p[0].get<std::string>()), b = find(p[1].get<std::string>());
      if (a < 0) return fail(where + "unknown layer \"" + p[0].get<std::string>() + "\"");
      if (b < 0) return fail(where + "unknown layer \"" + p[1].get<std::string>() + "\"");
      m.Ignore(a, b);
    }
  }
  layers_ = m;
  configError_.clear();
  return true;
}

unsigned PhysicsWorld::GetMask(std::initializer_list<std::string_view> names) const {
  unsigned mask = 0;
  for (auto n : names) {
    int l = world_.LayerFromName(n);
    if (l >= 0 && l <= 31) mask |= 1u << l;
  }
  return mask;
}

Vec3 PhysicsWorld::gravity() const {
  return FromBt(impl_->dyn->getGravity());
}

void PhysicsWorld::setGravity(Vec3 g) {
  impl_->dyn->setGravity(ToBt(g));
  for (auto* b : impl_->bodies)
    if (b->UseGravity && !b->state_->kinematic) b->state_->rb->setGravity(ToBt(g));
}

size_t PhysicsWorld::triggerPairCount() const {
  return impl_->prevTriggers.size();
}
size_t PhysicsWorld::bodyCount() const {
  return impl_->bodies.size();
}

void PhysicsWorld::FixedStep(World&, float dt) {
  SyncToBullet();
  Simulate(dt);
  CollectContactEvents();
  DispatchContactEvents();
}

void PhysicsWorld::SyncToBullet() {
  // Fields changed after a collider was built (size, trigger flag, layer...) rebuild it.
  std::vector<Collider*> changed;
  for (auto& cs : impl_->colliders)
    if (cs && cs->built && !(ColliderState::SignatureOf(*cs->c) == cs->built_from))
      changed.push_back(cs->c);
  for (Collider* c : changed) {
    RemoveCollider(*c);
    AddCollider(*c);
  }
  impl_->FlushDirty();
  impl_->SortBodies();
  impl_->SyncPoses(true);
}

void PhysicsWorld::Simulate(float dt) {
  if (!(dt > 0)) return;
  Impl& m = *impl_;
  for (auto* b : m.bodies) b->state_->preStepVelocity = b->state_->rb->getLinearVelocity();
  m.dyn->stepSimulation(dt, 0, dt);
  for (auto* b : m.bodies) {
    BodyState& s = *b->state_;
    if (!s.inDynWorld || s.kinematic || !s.rb->isActive()) continue;
    btTransform p = s.rb->getWorldTransform();
    s.lastWritten = p;
    btTransform o = p * s.offsetInv;
    b->object().SetPositionAndRotation(FromBt(o.getOrigin()), FromBt(o.getRotation()));
    // Re-read what the transform stored (float round trips) so a hand move stays detectable.
    s.lastWritten = Impl::ObjectPose(b->object()) * s.offset;
  }
}

namespace {
Vec3 VelocityOf(const Collider& c, PhysicsBody* body) {
  if (body && body->state()) return FromBt(body->state()->preStepVelocity);
  if (auto* m = dynamic_cast<const CapsuleMover*>(&c)) return m->velocity();
  return {};
}
}  // namespace

void PhysicsWorld::CollectContactEvents() {
  Impl& m = *impl_;
  m.curTriggers.clear();
  m.curCollisions.clear();
  m.touches.clear();
  const int n = m.dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* man = m.dispatcher->getManifoldByIndexInternal(i);
    const int np = man->getNumContacts();
    if (np == 0) continue;
    auto* pa = static_cast<Proxy*>(man->getBody0()->getUserPointer());
    auto* pb = static_cast<Proxy*>(man->getBody1()->getUserPointer());
    if (!pa || !pb) continue;
    const bool trig = pa->kind == Proxy::kTrigger || pb->kind == Proxy::kTrigger;
    // Without compounds every point names the same two colliders: one accepted point will do.
    const bool onePair = pa->children.size() <= 1 && pb->children.size() <= 1;
    for (int k = 0; k < np; ++k) {
      const btManifoldPoint& p = man->getContactPoint(k);
      if (trig ? p.getDistance() >= 0 : p.getDistance() > kTouchDistance) continue;
      Collider* ca = pa->ColliderAt(p.m_index0);
      Collider* cb = pb->ColliderAt(p.m_index1);
      if (!ca || !cb || ca == cb || !ca->inWorld_ || !cb->inWorld_) continue;
      if (!layers_.Interact(ca->object().layer(), cb->object().layer())) continue;
      TriggerPair tp;
      tp.a = ca;
      tp.b = cb;
      tp.ka = {ca->object().serial(), ca->joinId_};
      tp.kb = {cb->object().serial(), cb->joinId_};
      const bool swap = tp.kb < tp.ka;
      if (swap) {
        std::swap(tp.a, tp.b);
        std::swap(tp.ka, tp.kb);
      }
      if (!trig) {
        SolidTouch t;
        Vec3 normalOnB = FromBt(p.m_normalWorldOnB);  // from B towards A
        t.point = FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
        t.normalA = swap ? -normalOnB : normalOnB;
        tp.touch = static_cast<int>(m.touches.size());
        m.touches.push_back(t);
      }
      (trig ? m.curTriggers : m.curCollisions).push_back(tp);
      if (onePair || !trig) break;
    }
  }
  auto order = [](const TriggerPair& x, const TriggerPair& y) {
    if (x.ka != y.ka) return x.ka < y.ka;
    return x.kb < y.kb;
  };
  auto same = [](const TriggerPair& x, const TriggerPair& y) {
    return x.ka == y.ka && x.kb == y.kb;
  };
  for (auto* v : {&m.curTriggers, &m.curCollisions}) {
    // Bullet keeps its manifolds in a steady order, so the list is usually sorted already.
    if (!std::is_sorted(v->begin(), v->end(), order)) std::sort(v->begin(), v->end(), order);
    v->erase(std::unique(v->begin(), v->end(), same), v->end());
  }
  // Merge against the previous step: both lists are sorted by the same key.
  auto merge = [&](const std::vector<TriggerPair>& prev, std::vector<TriggerPair>& cur,
                   bool triggers) {
    size_t i = 0, j = 0;
    while (i < prev.size() || j < cur.size()) {
      bool takePrev = j >= cur.size() || (i < prev.size() && order(prev[i], cur[j]));
      bool takeCur = i >= prev.size() || (j < cur.size() && order(cur[j], prev[i]));
      if (takePrev) {
        if (triggers) m.queue.push_back({ContactEvent::kExit, prev[i]});
        ++i;
      } else if (takeCur) {
        ContactEvent e{triggers ? ContactEvent::kEnter : ContactEvent::kCollision, cur[j]};
        if (!triggers) {
          SolidTouch t = m.touches[static_cast<size_t>(cur[j].touch)];
          t.relA = VelocityOf(*e.b, e.b->body_) - VelocityOf(*e.a, e.a->body_);
          e.touch = static_cast<int>(m.queueTouches.size());
          m.queueTouches.push_back(t);
        }
        m.queue.push_back(e);
        ++j;
      } else {
        if (triggers) m.queue.push_back({ContactEvent::kStay, cur[j]});
        cur[j].announced = prev[i].announced;
        ++i;
        ++j;
      }
    }
  };
  merge(m.prevTriggers, m.curTriggers, true);
  merge(m.prevCollisions, m.curCollisions, false);
  m.prevTriggers.swap(m.curTriggers);
  m.prevCollisions.swap(m.curCollisions);
}

namespace {
template <class F>
void CallAll(SceneObject& o, F&& f) {
  // By index: a handler may add components to the object.
  for (size_t i = 0; i < o.components().size(); ++i) f(*o.components()[i]);
}

template <class F>
void CallSide(Collider& self, PhysicsBody* body, F&& f) {
  SceneObject& o = self.object();
  CallAll(o, f);
  if (body && &body->object() != &o) CallAll(body->object(), f);
}
}  // namespace

void PhysicsWorld::Impl::DispatchList(std::vector<ContactEvent>& events,
                                      const std::vector<SolidTouch>& touchesOf) {
  for (auto& e : events) {
    Collider* a = e.a;
    Collider* b = e.b;
    if (e.kind != ContactEvent::kExit && (!a->inWorld_ || !b->inWorld_)) continue;
    PhysicsBody* ba = e.kind == ContactEvent::kExit ? e.bodyA : a->body_;
    PhysicsBody* bb = e.kind == ContactEvent::kExit ? e.bodyB : b->body_;
    switch (e.kind) {
      case ContactEvent::kEnter:
        MarkAnnounced(*a, *b);
        CallSide(*a, ba, [&](Component& c) { c.OnTriggerEnter(*b); });
        if (a->inWorld_ && b->inWorld_)
          CallSide(*b, bb, [&](Component& c) { c.OnTriggerEnter(*a); });
        break;
      case ContactEvent::kStay:
        CallSide(*a, ba, [&](Component& c) { c.OnTriggerStay(*b); });
        if (a->inWorld_ && b->inWorld_)
          CallSide(*b, bb, [&](Component& c) { c.OnTriggerStay(*a); });
        break;
      case ContactEvent::kExit:
        CallSide(*a, ba, [&](Component& c) { c.OnTriggerExit(*b); });
        CallSide(*b, bb, [&](Component& c) { c.OnTriggerExit(*a); });
        break;
      case ContactEvent::kCollision: {
        Collision ca;
        ca.collider = b;
        ca.body = bb;
        ca.object = &b->object();
        const SolidTouch t = touchesOf[static_cast<size_t>(e.touch)];
        ca.point = t.point;
        ca.normal = t.normalA;
        ca.relativeVelocity = t.relA;
        CallSide(*a, ba, [&](Component& c) { c.OnCollisionEnter(ca); });
        if (!a->inWorld_ || !b->inWorld_) break;
        Collision cb;
        cb.collider = a;
        cb.body = ba;
        cb.object = &a->object();
        cb.point = t.point;
        cb.normal = -t.normalA;
        cb.relativeVelocity = -t.relA;
        CallSide(*b, bb, [&](Component& c) { c.OnCollisionEnter(cb); });
        break;
      }
    }
  }
}

void PhysicsWorld::DispatchContactEvents() {
  std::vector<ContactEvent> events;
  std::vector<SolidTouch> touches;
  events.swap(impl_->queue);
  touches.swap(impl_->queueTouches);
  impl_->DispatchList(events, touches);
  // Give the buffers back so steady dispatch does not allocate.
  if (impl_->queue.empty()) {
    events.clear();
    impl_->queue.swap(events);
  }
  if (impl_->queueTouches.empty()) {
    touches.clear();
    impl_->queueTouches.swap(touches);
  }
}

// --- membership ---

void PhysicsWorld::AddCollider(Collider& c) {
  if (c.inWorld_) return;
  Impl& m = *impl_;
  int slot;
  if (!m.freeSlots.empty()) {
    slot = m.freeSlots.back();
    m.freeSlots.pop_back();
  } else {
    slot = static_cast<int>(m.colliders.size());
    m.colliders.emplace_back();
  }
  auto st = std::make_unique<ColliderState>();
  ColliderState& s = *st;
  m.colliders[static_cast<size_t>(slot)] = std::move(st);
  s.c = &c;
  s.id = ++m.nextColliderId;
  c.joinId_ = s.id;
  c.inWorld_ = true;
  c.physics_ = this;
  c.slot_ = slot;
  // Built at the next flush: code that adds a collider sets its fields right after.
  m.pending.push_back(&c);
}

void PhysicsWorld::BuildCollider(Collider& c) {
  ++impl_->builtSinceSync;
  Impl& m = *impl_;
  ColliderState& s = *m.colliders[static_cast<size_t>(c.slot_)];
  s.built = true;
  s.built_from = ColliderState::SignatureOf(c);
  const bool mover = dynamic_cast<CapsuleMover*>(&c) != nullptr;
  const bool mesh = dynamic_cast<MeshCollider*>(&c) != nullptr;
  PhysicsBody* body = nullptr;
  if (!mover && !mesh) {
    body = c.object().GetComponentInParent<PhysicsBody>();
    if (body && !body->state_) body = nullptr;  // joins when the body does
  }
  c.body_ = body;
  s.shape.reset(CreateBulletShape(c, c.object().lossyScale()));
  if (!s.shape) return;  // a broken mesh: said so in the log, takes no part
  if (body && !c.IsTrigger) {
    s.inBody = true;
    m.MarkDirty(*body);
    return;
  }
  s.co = std::make_unique<btCollisionObject>();
  s.synced = false;
  s.co->setCollisionShape(s.shape.get());
  s.proxy.kind = mover ? Proxy::kMover : c.IsTrigger ? Proxy::kTrigger : Proxy::kStatic;
  s.proxy.rig = RigOf(c.object());
  s.proxy.single = &c;
  s.proxy.body = body;
  s.proxy.layerBits = Impl::LayerBit(c);
  int flags = 0;
  if (c.IsTrigger)
    flags = btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT;
  else if (mover)
    flags = btCollisionObject::CF_KINEMATIC_OBJECT;
  else
    flags = btCollisionObject::CF_STATIC_OBJECT;
  s.co->setCollisionFlags(flags);
  s.co->setUserPointer(&s.proxy);
  btTransform pose = m.ColliderPose(c);
  s.co->setWorldTransform(pose);
  s.co->setInterpolationWorldTransform(pose);
  m.dyn->addCollisionObject(s.co.get(), 1, -1);
  // Triggers and movers stay awake so their pairs are always tested.
  if (flags != btCollisionObject::CF_STATIC_OBJECT)
    s.co->forceActivationState(DISABLE_DEACTIVATION);
}

void PhysicsWorld::RemoveCollider(Collider& c) {
  if (!c.inWorld_) return;
  Impl& m = *impl_;
  auto& st = m.colliders[static_cast<size_t>(c.slot_)];
  if (!st->built) {
    m.pending.erase(std::remove(m.pending.begin(), m.pending.end(), &c), m.pending.end());
    st.reset();
    m.freeSlots.push_back(c.slot_);
    c.slot_ = -1;
    c.inWorld_ = false;
    c.physics_ = nullptr;
    return;
  }
  PhysicsBody* body = c.body_;
  // The pairs it leaves: exit now, while both colliders are still whole.
  std::vector<ContactEvent> exits;
  auto drop = [&](std::vector<TriggerPair>& v, bool report) {
    size_t w = 0;
    for (size_t r = 0; r < v.size(); ++r) {
      if (v[r].a == &c || v[r].b == &c) {
        if (report && v[r].announced) {
          ContactEvent e{ContactEvent::kExit, v[r]};
          e.bodyA = v[r].a->body_;
          e.bodyB = v[r].b->body_;
          exits.push_back(e);
        }
        continue;
      }
      v[w++] = v[r];
    }
    v.resize(w);
  };
  drop(m.prevTriggers, true);
  drop(m.prevCollisions, false);
  // Queued events naming it are dropped by the liveness test at dispatch.
  if (st->co) m.dyn->removeCollisionObject(st->co.get());
  const bool inBody = st->inBody;
  c.inWorld_ = false;
  st->inBody = false;
  if (inBody && body && body->state_ && !body->state_->removing) {
    // The compound still points at this shape: rebuild before the shape goes.
    body->state_->dirty = true;
    m.Rebuild(*body);
  }
  st.reset();
  m.freeSlots.push_back(c.slot_);
  c.slot_ = -1;
  c.body_ = nullptr;
  c.physics_ = nullptr;
  // Exit events still carry the body the collider had.
  for (auto& e : exits) {
    if (e.a == &c) e.bodyA = body;
    if (e.b == &c) e.bodyB = body;
  }
  m.DispatchList(exits, m.queueTouches);
}

void PhysicsWorld::AddBody(PhysicsBody& b) {
  if (b.state_) return;
  Impl& m = *impl_;
  auto* s = new BodyState;
  s->owner = this;
  b.state_ = s;
  s->placeholder = std::make_unique<btSphereShape>(0.1f);
  btRigidBody::btRigidBodyConstructionInfo info(std::max(b.Mass, 1e-4f), nullptr,
                                                s->placeholder.get());
  s->rb = std::make_unique<btRigidBody>(info);
  s->offset.setIdentity();
  s->offsetInv.setIdentity();
  s->kinematic = b.IsKinematic;
  s->dirty = false;
  m.bodies.push_back(&b);
  m.bodiesUnsorted = true;
  m.MarkDirty(b);
  // Colliders that joined first (as static) move over to this body.
  std::vector<Collider*> rehome;
  for (auto& cs : m.colliders)
    if (cs && cs->built && cs->c->body_ != &b && !dynamic_cast<CapsuleMover*>(cs->c) &&
        !dynamic_cast<MeshCollider*>(cs->c) &&
        (&cs->c->object() == &b.object() || cs->c->object().IsChildOf(b.object())) &&
        cs->c->object().GetComponentInParent<PhysicsBody>() == &b)
      rehome.push_back(cs->c);
  for (auto* c : rehome) {
    RemoveCollider(*c);
    if (c->isActiveAndEnabled() && !c->object().removing()) AddCollider(*c);
  }
  for (auto* j : m.joints)
    if (j->object().GetComponent<PhysicsBody>() == &b || j->ConnectedBody.get() == &b) {
      j->dirty_ = true;
      m.jointsDirty = true;
      s->joints.push_back(j);
    }
}

void PhysicsWorld::RemoveBody(PhysicsBody& b) {
  if (!b.state_) return;
  Impl& m = *impl_;
  for (auto* j : m.joints)
    if (j->constraint_ && (&j->constraint_->constraint->getRigidBodyA() == b.state_->rb.get() ||
                           &j->constraint_->constraint->getRigidBodyB() == b.state_->rb.get())) {
      m.dyn->removeConstraint(j->constraint_->constraint.get());
      delete j->constraint_;
      j->constraint_ = nullptr;
      j->dirty_ = true;
    }
  b.state_->removing = true;
  std::vector<Collider*> attached;
  for (auto& cs : m.colliders)
    if (cs && cs->c->body_ == &b) attached.push_back(cs->c);
  if (b.state_->inDynWorld) m.dyn->removeRigidBody(b.state_->rb.get());
  b.state_->inDynWorld = false;
  for (auto* c : attached) RemoveCollider(*c);
  m.bodies.erase(std::remove(m.bodies.begin(), m.bodies.end(), &b), m.bodies.end());
  m.dirtyBodies.erase(std::remove(m.dirtyBodies.begin(), m.dirtyBodies.end(), &b),
                      m.dirtyBodies.end());
  delete b.state_;
  b.state_ = nullptr;
  // Colliders that stay active become static or join another body above.
  for (auto* c : attached)
    if (c->isActiveAndEnabled() && !c->object().removing()) AddCollider(*c);
}

void PhysicsWorld::BodyChanged(PhysicsBody& b) {
  impl_->MarkDirty(b);
}

void PhysicsWorld::Refresh(PhysicsBody& b) {
  if (!b.state_) return;
  if (!b.state_->dirty && b.state_->Stale(b)) impl_->MarkDirty(b);
  if (b.state_->dirty) impl_->FlushDirty(false);
}

void PhysicsWorld::AddJoint(Joint& j) {
  Impl& m = *impl_;
  if (std::find(m.joints.begin(), m.joints.end(), &j) != m.joints.end()) return;
  m.joints.push_back(&j);
  j.world_ = this;
  j.dirty_ = true;
  m.jointsDirty = true;
  for (PhysicsBody* b : {j.object().GetComponent<PhysicsBody>(), j.ConnectedBody.get()})
    if (b && b->state_) b->state_->joints.push_back(&j);
}

void PhysicsWorld::RemoveJoint(Joint& j) {
  Impl& m = *impl_;
  if (j.constraint_) {
    m.dyn->removeConstraint(j.constraint_->constraint.get());
    delete j.constraint_;
    j.constraint_ = nullptr;
  }
  m.joints.erase(std::remove(m.joints.begin(), m.joints.end(), &j), m.joints.end());
  for (auto* b : m.bodies) {
    auto& v = b->state_->joints;
    v.erase(std::remove(v.begin(), v.end(), &j), v.end());
  }
  j.world_ = nullptr;
}

void PhysicsWorld::MoverMoved(CapsuleMover& mover) {
  if (!mover.inWorld_) return;
  auto& cs = impl_->colliders[static_cast<size_t>(mover.slot_)];
  if (!cs || !cs->co) return;
  btTransform p = impl_->ColliderPose(mover);
  cs->co->setWorldTransform(p);
  cs->co->setInterpolationWorldTransform(p);
  impl_->dyn->updateSingleAabb(cs->co.get());
}

// --- queries ---

namespace {

/// Decides whether a hit collider passes a query's layer mask and trigger rule.
struct QueryFilter {
  unsigned layerMask = ~0u;
  bool ignoreTriggers = false;
  const SceneObject* ignoreHierarchy = nullptr;
  bool solidOnly = false;
  bool Accept(const Collider* c) const {
    if (!c || !c->inWorld()) return false;
    if ((ignoreTriggers || solidOnly) && c->IsTrigger) return false;
    int l = c->object().layer();
    unsigned bit = (l >= 0 && l <= 31) ? (1u << l) : 1u;
    if (!(layerMask & bit)) return false;
    if (ignoreHierarchy) {
      const SceneObject& o = c->object();
      if (&o == ignoreHierarchy || o.IsChildOf(*ignoreHierarchy)) return false;
    }
    return true;
  }
  /// Whether any collider of the proxy could pass Accept: asked before Bullet's narrowphase, which
  /// is the expensive part (a mover's own bones sit inside its capsule and would cost a
  /// penetration solve at every sweep).
  bool MayAccept(const Proxy& px) const {
    if (px.empty || !(layerMask & px.layerBits)) return false;
    if ((ignoreTriggers || solidOnly) && px.kind == Proxy::kTrigger) return false;
    if (!ignoreHierarchy) return true;
    auto inside = [&](const Collider* c) {
      const SceneObject& o = c->object();
      return &o == ignoreHierarchy || o.IsChildOf(*ignoreHierarchy);
    };
    if (px.children.size() > 1) {
      for (const Collider* c : px.children)
        if (c && !inside(c)) return true;
      return false;
    }
    const Collider* one = px.single ? px.single : (px.children.empty() ? nullptr : px.children[0]);
    return !one || !inside(one);
  }
};

Proxy* ProxyOf(const btCollisionObject* o) {
  return static_cast<Proxy*>(o->getUserPointer());
}

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* self = nullptr;
  QueryFilter filter;
  std::vector<Collider*> found;
  std::vector<std::pair<Collider*, btVector3>> pushes;  // for depenetration: push on self
  bool collectPushes = false;
  bool needsCollision(btBroadphaseProxy* p) const override {
    auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
    if (o == self) return false;
    Proxy* px = ProxyOf(o);
    return px && filter.MayAccept(*px);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    const bool selfIs0 = w0->getCollisionObject() == self;
    const btCollisionObject* other = selfIs0 ? w1->getCollisionObject() : w0->getCollisionObject();
    Proxy* px = ProxyOf(other);
    if (!px) return 0;
    Collider* c = px->ColliderAt(selfIs0 ? i1 : i0);
    if (!filter.Accept(c)) return 0;
    if (cp.getDistance() > 0) return 0;
    found.push_back(c);
    if (collectPushes) {
      // m_normalWorldOnB points from B to A; push self out of the other collider.
      btVector3 n = cp.m_normalWorldOnB * (selfIs0 ? 1.0f : -1.0f);
      pushes.push_back({c, n * -cp.getDistance()});
    }
    return 0;
  }
};

struct RayCallback : btCollisionWorld::RayResultCallback {
  QueryFilter filter;
  Collider* hit = nullptr;
  btVector3 normal;
  bool needsCollision(btBroadphaseProxy* p) const override {
    if (!btCollisionWorld::RayResultCallback::needsCollision(p)) return false;
    Proxy* px = ProxyOf(static_cast<btCollisionObject*>(p->m_clientObject));
    return px && filter.MayAccept(*px);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    Proxy* px = ProxyOf(r.m_collisionObject);
    if (!px) return m_closestHitFraction;
    int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = px->ColliderAt(px->children.size() > 1 ? index : 0);
    if (!filter.Accept(c)) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    hit = c;
    normal = normalInWorldSpace
                 ? r.m_hitNormalLocal
                 : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
  QueryFilter filter;
  Collider* hit = nullptr;
  btVector3 normal, point;
  bool needsCollision(btBroadphaseProxy* p) const override {
    Proxy* px = ProxyOf(static_cast<btCollisionObject*>(p->m_clientObject));
    return px && filter.MayAccept(*px);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                           bool normalInWorldSpace) override {
    Proxy* px = ProxyOf(r.m_hitCollisionObject);
    if (!px) return m_closestHitFraction;
    int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = px->ColliderAt(px->children.size() > 1 ? index : 0);
    if (!filter.Accept(c)) return m_closestHitFraction;
    if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    hit = c;
    normal = normalInWorldSpace
                 ? r.m_hitNormalLocal
                 : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    point = r.m_hitPointLocal;
    return r.m_hitFraction;
  }
};

void SortByObject(std::vector<Collider*>& v) {
  std::sort(v.begin(), v.end(), [](Collider* a, Collider* b) {
    if (a->object().serial() != b->object().serial())
      return a->object().serial() < b->object().serial();
    return a < b;  // same object: replaced below by component order
  });
  v.erase(std::unique(v.begin(), v.end()), v.end());
  // Colliders of one object in component order, never by address.
  for (size_t i = 0; i < v.size();) {
    size_t j = i + 1;
    while (j < v.size() && &v[j]->object() == &v[i]->object()) ++j;
    if (j - i > 1) {
      auto& comps = v[i]->object().components();
      auto pos = [&](Collider* c) {
        for (size_t k = 0; k < comps.size(); ++k)
          if (comps[k].get() == c) return k;
        return comps.size();
      };
      std::sort(v.begin() + static_cast<long>(i), v.begin() + static_cast<long>(j),
                [&](Collider* a, Collider* b) { return pos(a) < pos(b); });
    }
    i = j;
  }
}

}  // namespace

bool SweepConvex(PhysicsWorld::Impl& m, btConvexShape* shape, Vec3 from, Vec3 direction,
                 float distance, unsigned layerMask, bool ignoreTriggers, const SceneObject* ignore,
                 RaycastHit* hit);

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 center, float radius, unsigned layerMask,
                                                   bool ignoreTriggers) {
  impl_->FlushDirty(false);
  impl_->SyncPoses(false);
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(ToBt(center, Quat::Identity()));
  OverlapCallback cb;
  cb.self = &probe;
  cb.filter.layerMask = layerMask;
  cb.filter.ignoreTriggers = ignoreTriggers;
  impl_->dyn->contactTest(&probe, cb);
  SortByObject(cb.found);
  return cb.found;
}

bool PhysicsWorld::CheckSphere(Vec3 center, float radius, unsigned layerMask, bool ignoreTriggers) {
  return !OverlapSphere(center, radius, layerMask, ignoreTriggers).empty();
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, unsigned layerMask,
                           bool ignoreTriggers, RaycastHit* hit) {
  Vec3 d = direction.Normalized();
  if (d.SqrLength() < 0.5f || !(maxDistance > 0)) return false;
  impl_->FlushDirty(false);
  impl_->SyncPoses(false);
  float len = std::min(maxDistance, 1e6f);
  btVector3 from = ToBt(origin), to = ToBt(origin + d * len);
  RayCallback cb;
  cb.filter.layerMask = layerMask;
  cb.filter.ignoreTriggers = ignoreTriggers;
  impl_->dyn->rayTest(from, to, cb);
  if (!cb.hit) return false;
  if (hit) {
    hit->collider = cb.hit;
    hit->body = cb.hit->attachedBody();
    hit->distance = cb.m_closestHitFraction * len;
    hit->point = origin + d * hit->distance;
    hit->normal = FromBt(cb.normal.normalized());
  }
  return true;
}

bool PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                              unsigned layerMask, bool ignoreTriggers, RaycastHit* hit) {
  Vec3 d = direction.Normalized();
  if (d.SqrLength() < 0.5f || !(maxDistance > 0)) return false;
  btSphereShape sphere(std::max(radius, 1e-4f));
  return SweepConvex(*impl_, &sphere, origin, d, std::min(maxDistance, 1e6f), layerMask,
                     ignoreTriggers, nullptr, hit);
}

bool PhysicsWorld::CapsuleSweep(float radius, float height, Vec3 from, Vec3 direction,
                                float distance, unsigned layerMask, const SceneObject* ignore,
                                RaycastHit* hit) {
  float r = std::max(radius, 1e-3f);
  btCapsuleShape capsule(r, std::max(height - 2 * r, 0.0f));
  return SweepConvex(*impl_, &capsule, from, direction, distance, layerMask, true, ignore, hit);
}

bool SweepConvex(PhysicsWorld::Impl& m, btConvexShape* shape, Vec3 from, Vec3 direction,
                 float distance, unsigned layerMask, bool ignoreTriggers, const SceneObject* ignore,
                 RaycastHit* hit) {
  m.FlushDirty(false);
  m.SyncPoses(false);
  SweepCallback cb;
  cb.filter.layerMask = layerMask;
  cb.filter.ignoreTriggers = ignoreTriggers;
  cb.filter.solidOnly = ignoreTriggers;
  cb.filter.ignoreHierarchy = ignore;
  btTransform a = ToBt(from, Quat::Identity()),
              b = ToBt(from + direction * distance, Quat::Identity());
  m.dyn->convexSweepTest(shape, a, b, cb, 0);
  if (!cb.hit) return false;
  if (hit) {
    hit->collider = cb.hit;
    hit->body = cb.hit->attachedBody();
    hit->distance = cb.m_closestHitFraction * distance;
    hit->point = FromBt(cb.point);
    hit->normal = FromBt(cb.normal.normalized());
  }
  return true;
}

std::vector<CapsulePush> PhysicsWorld::CapsuleOverlaps(float radius, float height, Vec3 center,
                                                       unsigned layerMask,
                                                       const SceneObject* ignore) {
  impl_->FlushDirty(false);
  impl_->SyncPoses(false);
  float r = std::max(radius, 1e-3f);
  btCapsuleShape capsule(r, std::max(height - 2 * r, 0.0f));
  btCollisionObject probe;
  probe.setCollisionShape(&capsule);
  probe.setWorldTransform(ToBt(center, Quat::Identity()));
  OverlapCallback cb;
  cb.self = &probe;
  cb.filter.layerMask = layerMask;
  cb.filter.solidOnly = true;
  cb.filter.ignoreHierarchy = ignore;
  cb.collectPushes = true;
  impl_->dyn->contactTest(&probe, cb);
  std::vector<CapsulePush> out;
  for (auto& [c, push] : cb.pushes) out.push_back({c, FromBt(push)});
  return out;
}

}  // namespace ka

// --- PhysicsBody ---

namespace ka {

namespace {
bool Finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

PhysicsBody::PhysicsBody() = default;

PhysicsBody::~PhysicsBody() {
  if (state_) state_->owner->RemoveBody(*this);
}

void PhysicsBody::Reflect(TypeBuilder<PhysicsBody>& t) {
  t.Field("Mass", &PhysicsBody::Mass)
      .Field("UseGravity", &PhysicsBody::UseGravity)
      .Field("IsKinematic", &PhysicsBody::IsKinematic)
      .Field("CollisionDetection", &PhysicsBody::CollisionDetection)
      .Field("Drag", &PhysicsBody::Drag)
      .Field("AngularDrag", &PhysicsBody::AngularDrag)
      .Field("MaxAngularVelocity", &PhysicsBody::MaxAngularVelocity);
  t.Op("WakeUp", &PhysicsBody::WakeUp).Op("Sleep", &PhysicsBody::Sleep);
}

PhysicsWorld* PhysicsBody::physics() const {
  return state_ ? state_->owner : nullptr;
}

void PhysicsBody::OnEnable() {
  world().ensureSystem<PhysicsWorld>().AddBody(*this);
}

void PhysicsBody::OnDisable() {
  if (state_) state_->owner->RemoveBody(*this);
}

void PhysicsBody::MarkDirty() {
  if (state_) state_->owner->BodyChanged(*this);
}

Vec3 PhysicsBody::velocity() const {
  return state_ ? FromBt(state_->rb->getLinearVelocity()) : Vec3{};
}

Vec3 PhysicsBody::angularVelocity() const {
  return state_ ? FromBt(state_->rb->getAngularVelocity()) : Vec3{};
}

void PhysicsBody::setVelocity(Vec3 v) {
  if (!state_ || !Finite(v)) return;
  state_->owner->Refresh(*this);
  if (state_->kinematic) return;
  state_->rb->activate(true);
  state_->rb->setLinearVelocity(ToBt(v));
}

void PhysicsBody::setAngularVelocity(Vec3 w) {
  if (!state_ || !Finite(w)) return;
  state_->owner->Refresh(*this);
  if (state_->kinematic) return;
  state_->rb->activate(true);
  state_->rb->setAngularVelocity(ToBt(w));
  ClampAngular(*state_->rb, MaxAngularVelocity);
}

void PhysicsBody::setMass(float mass) {
  Mass = mass;
  MarkDirty();
}
void PhysicsBody::setUseGravity(bool on) {
  UseGravity = on;
  MarkDirty();
}
void PhysicsBody::setIsKinematic(bool on) {
  IsKinematic = on;
  MarkDirty();
}
void PhysicsBody::setCollisionDetection(int mode) {
  CollisionDetection = mode;
  MarkDirty();
}

void PhysicsBody::AddForce(Vec3 f, ForceMode mode) {
  if (!state_ || !Finite(f)) return;
  state_->owner->Refresh(*this);
  if (state_->kinematic) return;
  btRigidBody& rb = *state_->rb;
  // A sleeping body would drop the push.
  rb.activate(true);
  switch (mode) {
    case ForceMode::Force:
      rb.applyCentralForce(ToBt(f));
      break;
    case ForceMode::Acceleration:
      rb.applyCentralForce(ToBt(f) / rb.getInvMass());
      break;
    case ForceMode::Impulse:
      rb.applyCentralImpulse(ToBt(f));
      break;
    case ForceMode::VelocityChange:
      rb.setLinearVelocity(rb.getLinearVelocity() + ToBt(f));
      break;
  }
}

void PhysicsBody::AddTorque(Vec3 t, ForceMode mode) {
  if (!state_ || !Finite(t)) return;
  state_->owner->Refresh(*this);
  if (state_->kinematic) return;
  btRigidBody& rb = *state_->rb;
  rb.activate(true);
  switch (mode) {
    case ForceMode::Force:
      rb.applyTorque(ToBt(t));
      break;
    case ForceMode::Acceleration:
      rb.setAngularVelocity(rb.getAngularVelocity() + ToBt(t) * world().time().fixedDeltaTime);
      break;
    case ForceMode::Impulse:
      rb.applyTorqueImpulse(ToBt(t));
      break;
    case ForceMode::VelocityChange:
      rb.setAngularVelocity(rb.getAngularVelocity() + ToBt(t));
      break;
  }
  ClampAngular(rb, MaxAngularVelocity);
}

void PhysicsBody::AddExplosionForce(float force, Vec3 center, float radius, float upwardsModifier,
                                    ForceMode mode) {
  if (!state_) return;
  Vec3 at = worldCenterOfMass();
  Vec3 from = center - Vec3{0, upwardsModifier, 0};
  float dist = Distance(at, center);
  if (radius > 0 && dist > radius) return;
  float fade = radius > 0 ? 1 - dist / radius : 1;
  AddForce((at - from).Normalized() * (force * fade), mode);
}

void PhysicsBody::Sleep() {
  if (!state_ || state_->kinematic) return;
  state_->rb->setLinearVelocity(btVector3(0, 0, 0));
  state_->rb->setAngularVelocity(btVector3(0, 0, 0));
  state_->rb->setActivationState(ISLAND_SLEEPING);
}

void PhysicsBody::WakeUp() {
  if (state_) state_->rb->activate(true);
}

bool PhysicsBody::IsSleeping() const {
  return state_ && !state_->kinematic && !state_->rb->isActive();
}

Vec3 PhysicsBody::worldCenterOfMass() const {
  if (!state_) return object().position();
  return FromBt(state_->rb->getCenterOfMassPosition());
}

// --- joints ---

Joint::~Joint() {
  if (world_) world_->RemoveJoint(*this);
}

void Joint::OnEnable() {
  world().ensureSystem<PhysicsWorld>().AddJoint(*this);
}

void Joint::OnDisable() {
  if (world_) world_->RemoveJoint(*this);
}

void ConeTwistJoint::Reflect(TypeBuilder<ConeTwistJoint>& t) {
  t.Field("ConnectedBody",
          static_cast<decltype(Joint::ConnectedBody) ConeTwistJoint::*>(&Joint::ConnectedBody))
      .Field("Anchor", static_cast<decltype(Joint::Anchor) ConeTwistJoint::*>(&Joint::Anchor))
      .Field("Axis", static_cast<decltype(Joint::Axis) ConeTwistJoint::*>(&Joint::Axis))
      .Field("SwingAxis", &ConeTwistJoint::SwingAxis)
      .Field("Swing1Limit", &ConeTwistJoint::Swing1Limit)
      .Field("Swing2Limit", &ConeTwistJoint::Swing2Limit)
      .Field("TwistLimit", &ConeTwistJoint::TwistLimit);
}

void HingeJoint::Reflect(TypeBuilder<HingeJoint>& t) {
  t.Field("ConnectedBody",
          static_cast<decltype(Joint::ConnectedBody) HingeJoint::*>(&Joint::ConnectedBody))
      .Field("Anchor", static_cast<decltype(Joint::Anchor) HingeJoint::*>(&Joint::Anchor))
      .Field("Axis", static_cast<decltype(Joint::Axis) HingeJoint::*>(&Joint::Axis))
      .Field("LowerLimit", &HingeJoint::LowerLimit)
      .Field("UpperLimit", &HingeJoint::UpperLimit);
}

}  // namespace ka
