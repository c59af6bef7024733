// The Bullet world of one game world and its step: set-up, the fixed step in its four parts, the
// pose write-back of dynamic bodies, and the parts of Bullet's own step the game replaces (the
// angular cap, kinematic motion and AABB updates for only what moved).
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/core/text_file.h"
#include "platform/core/world.h"
#include "platform/physics/capsule_mover.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/physics_internal.h"

namespace ka {

void ClampAngular(btRigidBody& rb, float cap) {
  btVector3 w = rb.getAngularVelocity();
  btScalar len2 = w.length2();
  if (!std::isfinite(len2)) {
    rb.setAngularVelocity(btVector3(0, 0, 0));
    return;
  }
  if (!(cap > 0)) return;
  if (len2 > cap * cap) rb.setAngularVelocity(w * (cap / std::sqrt(len2)));
}

void ClampLinear(btRigidBody& rb) {
  const btVector3 v = rb.getLinearVelocity();
  // Squared, 1e30 overflows: compare the largest component first.
  const btScalar m = std::max({std::fabs(v.x()), std::fabs(v.y()), std::fabs(v.z())});
  if (!std::isfinite(m)) {
    rb.setLinearVelocity(btVector3(0, 0, 0));
    return;
  }
  if (m <= kMaxSpeed / 2) return;
  const btVector3 u = v / m;
  const btScalar len = m * u.length();
  if (len > kMaxSpeed) rb.setLinearVelocity(u * (kMaxSpeed / u.length()));
}

const SceneObject* RigOf(const SceneObject& o) {
  for (const SceneObject* p = &o; p; p = p->parent())
    if (p->GetComponent<CapsuleMover>()) return p;
  return nullptr;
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

bool BodyState::Stale(const PhysicsBody& b) const {
  return b.Mass != mass || b.IsKinematic != fieldKinematic || b.UseGravity != useGravity ||
         b.CollisionDetection != detection || b.Drag != drag || b.AngularDrag != angularDrag;
}

// --- Bullet's step, the game's way ---

/// The speed caps have to act after the solver and before integration: joints feed the solver
/// velocities that a cap applied anywhere else lets through.
void GameDynamicsWorld::integrateTransforms(btScalar timeStep) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* rb = m_nonStaticRigidBodies[i];
    if (!rb->isActive() || rb->isStaticOrKinematicObject()) continue;
    auto* proxy = static_cast<Proxy*>(rb->getUserPointer());
    if (!proxy || !proxy->body) continue;
    ClampAngular(*rb, proxy->body->MaxAngularVelocity);
    ClampLinear(*rb);
  }
  btDiscreteDynamicsWorld::integrateTransforms(timeStep);
}

void GameDynamicsWorld::saveKinematicState(btScalar timeStep) {
  impl_->SaveKinematic(timeStep);
}

/// Static colliders, triggers, movers and kinematic bodies get their bounds when they move (in
/// the sync); only the bodies Bullet itself moves are left for the step.
void GameDynamicsWorld::updateAabbs() {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* rb = m_nonStaticRigidBodies[i];
    if (rb->isActive() && !rb->isStaticOrKinematicObject()) updateSingleAabb(rb);
  }
}

void HurryDeactivation(btAlignedObjectArray<btRigidBody*>& bodies, btScalar timeStep) {
  const btScalar extra = timeStep * (btScalar(2.0) / kRestTime - 1);
  for (int i = 0; i < bodies.size(); ++i) {
    btRigidBody* rb = bodies[i];
    if (rb->isStaticOrKinematicObject() || rb->getActivationState() == ISLAND_SLEEPING ||
        rb->getActivationState() == DISABLE_DEACTIVATION)
      continue;
    // Bullet's own test: both speeds under the body's thresholds.
    if (rb->getLinearVelocity().length2() <
            rb->getLinearSleepingThreshold() * rb->getLinearSleepingThreshold() &&
        rb->getAngularVelocity().length2() <
            rb->getAngularSleepingThreshold() * rb->getAngularSleepingThreshold())
      rb->setDeactivationTime(rb->getDeactivationTime() + extra);
  }
}

void GameDynamicsWorld::updateActivationState(btScalar timeStep) {
  HurryDeactivation(m_nonStaticRigidBodies, timeStep);
  btDiscreteDynamicsWorld::updateActivationState(timeStep);
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  auto* a = static_cast<btCollisionObject*>(p0->m_clientObject);
  auto* b = static_cast<btCollisionObject*>(p1->m_clientObject);
  auto* pa = static_cast<Proxy*>(a->getUserPointer());
  auto* pb = static_cast<Proxy*>(b->getUserPointer());
  if (!pa || !pb) return false;
  return impl->PairAllowed(*pa, *pb);
}

// --- the implementation state ---

PhysicsWorld::Impl::Impl(PhysicsWorld& owner) : self(owner) {
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<GameDispatcher>(config.get(), this);
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  dyn = std::make_unique<GameDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                            config.get(), this);
  dyn->setGravity(btVector3(0, -9.81f, 0));
  filter.impl = this;
  dyn->getPairCache()->setOverlapFilterCallback(&filter);
}

PhysicsWorld::Impl::~Impl() {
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
      c->c->object().WatchPose(-1);
    }
  for (auto* b : bodies) {
    if (b->state_->inDynWorld) dyn->removeRigidBody(b->state_->rb.get());
    b->object().WatchPose(-1);
    delete b->state_;
    b->state_ = nullptr;
  }
}

bool PhysicsWorld::Impl::PairAllowed(const Proxy& a, const Proxy& b) const {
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
  // own capsule and bones: nothing reacts to those pairs.
  if (trig && a.rig && a.rig == b.rig) return false;
  auto moves = [](const Proxy& p) { return p.body != nullptr || p.kind == Proxy::kMover; };
  if (trig) return moves(a) || moves(b);
  return a.dynamic || b.dynamic;
}

// --- PhysicsWorld ---

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<Impl>(*this)) {
  const std::string path = world.assetsDir() + "/physics.json";
  std::string why;
  if (auto text = ReadTextFile(path, why)) {
    if (!LoadLayerConfig(*text, path)) world.log().Write(configError_);
  } else if (std::error_code ec; std::filesystem::exists(path, ec)) {
    // A missing file means the default layers; one that is there but unreadable is a fault.
    configError_ = path + ": " + why;
    world.log().Write(configError_);
  }
}

PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::gravity() const {
  return FromBt(impl_->dyn->getGravity());
}

void PhysicsWorld::setGravity(Vec3 g) {
  if (!Finite(g)) return;
  impl_->dyn->setGravity(ToBt(g));
  for (auto* b : impl_->bodies)
    if (b->UseGravity && !b->state_->kinematic) {
      b->state_->rb->setGravity(ToBt(g));
      b->state_->rb->activate();
    }
}

size_t PhysicsWorld::triggerPairCount() const {
  return impl_->prevTriggers.size();
}
size_t PhysicsWorld::bodyCount() const {
  return impl_->bodies.size();
}

size_t PhysicsWorld::sleepingBodyCount() const {
  size_t n = 0;
  for (auto* b : impl_->bodies)
    if (b->IsSleeping()) ++n;
  return n;
}

size_t PhysicsWorld::dynamicBodyCount() const {
  size_t n = 0;
  for (auto* b : impl_->bodies)
    if (!b->state_->kinematic) ++n;
  return n;
}

void PhysicsWorld::FixedStep(World&, float dt) {
  SyncToBullet();
  Simulate(dt);
  CollectContactEvents();
  DispatchContactEvents();
}

void PhysicsWorld::SyncToBullet() {
  Impl& m = *impl_;
  // Poses first: a scale change gets its new shape in place, keeping the collider's pairs.
  m.SyncMoved(false);
  // Fields changed after a collider was built (size, trigger flag, layer...) rebuild it.
  std::vector<Collider*> changed;
  for (auto& cs : m.colliders)
    if (cs && cs->built && !(ColliderState::SignatureOf(*cs->c) == cs->built_from))
      changed.push_back(cs->c);
  for (Collider* c : changed) {
    RemoveCollider(*c);
    AddCollider(*c);
  }
  m.FlushDirty();
  m.SortBodies();
  m.SyncMoved(true);
}

void PhysicsWorld::Simulate(float dt) {
  if (!(dt > 0)) return;
  Impl& m = *impl_;
  for (auto* b : m.bodies) b->state_->preStepVelocity = b->state_->rb->getLinearVelocity();
  m.stepTriggers.clear();
  m.dyn->stepSimulation(dt, 0, dt);
  for (auto* b : m.bodies) {
    BodyState& s = *b->state_;
    if (!s.inDynWorld || s.kinematic || !s.rb->isActive()) continue;
    const btTransform o = s.rb->getWorldTransform() * s.offsetInv;
    const btQuaternion q = o.getRotation();
    const Vec3 at = FromBt(o.getOrigin());
    if (!Finite(at) || !std::isfinite(q.x() + q.y() + q.z() + q.w())) {
      m.Quarantine(*b);
      continue;
    }
    b->object().SetPositionAndRotation(at, FromBt(q));
    // Re-read what the transform stored (float round trips) so a hand move stays detectable.
    s.lastWritten = Impl::ObjectPose(b->object()) * s.offset;
  }
}

}  // namespace ka
