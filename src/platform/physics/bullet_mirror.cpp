// The mirror of the scene in Bullet: bodies (re)built from their colliders and fields, the poses
// of what moved copied across, and kinematic motion and sleep at the step. The core
// lists every watched object whose pose changed (World::TakeMovedObjects), so a sync visits only
// those: a frame of N fighters costs O(N) however many queries it makes.
#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/capsule_mover.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/physics_internal.h"

namespace ka {

namespace {

int DepthOf(const SceneObject& o) {
  int d = 0;
  for (const SceneObject* p = o.parent(); p; p = p->parent()) ++d;
  return d;
}

std::string Number(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

constexpr float kMinMass = 1e-4f;
constexpr float kMaxMass = 1e6f;

}  // namespace

// --- bookkeeping ---

void PhysicsWorld::Impl::SortBodies() {
  if (!bodiesUnsorted) return;
  for (auto* b : bodies) b->state_->depth = DepthOf(b->object());
  std::stable_sort(bodies.begin(), bodies.end(), [](PhysicsBody* x, PhysicsBody* y) {
    if (x->state_->depth != y->state_->depth) return x->state_->depth < y->state_->depth;
    return x->object().serial() < y->object().serial();
  });
  bodiesUnsorted = false;
}

void PhysicsWorld::Impl::Watch(const SceneObject& o, ColliderState* cs, PhysicsBody* body,
                               bool on) {
  auto& object = const_cast<SceneObject&>(o);
  int32_t slot = o.watchSlot();
  if (on) {
    if (slot < 0) {
      if (!freeMirrors.empty()) {
        slot = freeMirrors.back();
        freeMirrors.pop_back();
      } else {
        slot = static_cast<int32_t>(mirrors.size());
        mirrors.emplace_back();
      }
      mirrors[static_cast<size_t>(slot)].object = &o;
      object.WatchPose(slot);
    }
    ObjectMirror& m = mirrors[static_cast<size_t>(slot)];
    if (cs) m.colliders.push_back(cs);
    if (body) m.body = body;
    return;
  }
  if (slot < 0 || static_cast<size_t>(slot) >= mirrors.size()) return;
  ObjectMirror& m = mirrors[static_cast<size_t>(slot)];
  if (m.object != &o) return;
  if (cs)
    m.colliders.erase(std::remove(m.colliders.begin(), m.colliders.end(), cs), m.colliders.end());
  if (body && m.body == body) m.body = nullptr;
  if (m.colliders.empty() && !m.body) {
    m.object = nullptr;
    freeMirrors.push_back(slot);
    object.WatchPose(-1);
  }
}

void PhysicsWorld::Impl::FlushDirty(bool scanBodies) {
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
/// that the centre of mass sits where the shape is. It depends only on which collider components
/// exist, not on which are enabled, so switching bone colliders keeps joint frames.
btTransform PhysicsWorld::Impl::ComputeOffset(PhysicsBody& b) const {
  const Collider* only = nullptr;
  int count = 0;
  for (Collider* c : b.object().GetComponentsInChildren<Collider>(true)) {
    if (c->IsTrigger || dynamic_cast<CapsuleMover*>(c) || dynamic_cast<MeshCollider*>(c)) continue;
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

void PhysicsWorld::Impl::ListKinematic(BodyState& s) {
  if (s.kinListed) return;
  s.kinListed = true;
  kinematicList.push_back(&s);
}

void PhysicsWorld::Impl::Rebuild(PhysicsBody& b) {
  BodyState& s = *b.state_;
  s.dirty = false;
  btRigidBody& rb = *s.rb;
  SettleKinematicVelocity(s);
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
  bool refusedMesh = false;
  for (auto& cs : colliders) {
    if (cs && cs->inBody && cs->c->body_ == &b && cs->shape) solids.push_back(cs.get());
    if (cs && cs->refusedFor == &b) refusedMesh = true;
  }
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
  s.fieldKinematic = b.IsKinematic;
  s.held = !b.IsKinematic && solids.empty() && refusedMesh;
  s.kinematic = b.IsKinematic || s.held;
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
    float mass = b.Mass;
    if (!std::isfinite(mass) || mass < 0 || mass > kMaxMass) {
      const float used = std::isfinite(mass) && mass > 0 ? kMaxMass : 1.0f;
      BadValue(b.object(), "PhysicsBody: Mass: " + Number(mass) + " is outside 0 to " +
                               Number(kMaxMass) + " kg; using " + Number(used));
      mass = used;
    }
    mass = std::max(mass, kMinMass);
    btVector3 inertia(0, 0, 0);
    shape->calculateLocalInertia(mass, inertia);
    rb.setMassProps(mass, inertia);
  }
  rb.updateInertiaTensor();
  btTransform pose = bodyPose * s.offset;
  if (!FinitePose(pose)) {
    BadValue(b.object(),
             "PhysicsBody: the object's position, rotation or scale is not finite; "
             "the body takes no part");
    return;
  }
  rb.setWorldTransform(pose);
  if (!wasKinematic || !s.kinematic) rb.setInterpolationWorldTransform(pose);
  rb.setCenterOfMassTransform(pose);
  s.lastWritten = pose;
  auto damping = [&](float v, const char* field) {
    if (std::isfinite(v)) return 1 - std::exp(-std::max(v, 0.0f));
    BadValue(b.object(),
             std::string("PhysicsBody: ") + field + ": " + Number(v) + " is not a number; using 0");
    return 0.0f;
  };
  rb.setDamping(damping(b.Drag, "Drag"), damping(b.AngularDrag, "AngularDrag"));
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
  rb.setSleepingThresholds(kSleepLinear, kSleepAngular);
  dyn->addRigidBody(&rb, 1, -1);
  s.inDynWorld = true;
  if (s.kinematic) {
    s.kinLast = rb.getInterpolationWorldTransform();
    rb.forceActivationState(DISABLE_DEACTIVATION);
    // Listed once, so that it goes to sleep after a step without motion.
    s.kinMoved = true;
    ListKinematic(s);
  } else {
    rb.forceActivationState(ACTIVE_TAG);
    rb.setDeactivationTime(0);
  }
  if (!s.kinematic && b.UseGravity) {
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
    rb.setLinearVelocity(std::isfinite(lin.length2()) ? lin : btVector3(0, 0, 0));
    rb.setAngularVelocity(std::isfinite(ang.length2()) ? ang : btVector3(0, 0, 0));
  }
  ClampAngular(rb, b.MaxAngularVelocity);
  // Bodies joined to this one follow what it does now: a sleeping ragdoll wakes when one of its
  // bones switches (Bullet's islands do not join through a kinematic body).
  if (wasKinematic != s.kinematic)
    for (Joint* j : s.joints)
      for (PhysicsBody* other : {j->object().GetComponent<PhysicsBody>(), j->ConnectedBody.get()})
        if (other && other != &b && other->state_ && other->state_->inDynWorld)
          other->state_->rb->activate();
  // Bullet does not clear the pair cache when only the shape changes; re-adding did that.
}

// --- moved poses ---

void PhysicsWorld::Impl::SyncMoved(bool forStep) {
  if (forStep && !deferredBodies.empty()) {
    for (PhysicsBody* b : deferredBodies) b->state_->deferred = false;
    for (PhysicsBody* b : deferredBodies) SyncBody(*b, true);
    deferredBodies.clear();
  }
  self.world_.TakeMovedObjects(moved);
  for (const SceneObject* o : moved) {
    if (!o) continue;
    o->poseVersion();  // a read of the pose: the object's next move lists it again
    const int32_t slot = o->watchSlot();
    if (slot < 0) continue;
    ObjectMirror& m = mirrors[static_cast<size_t>(slot)];
    for (size_t i = 0; i < m.colliders.size(); ++i) SyncCollider(*m.colliders[i]);
    if (m.body) SyncBody(*m.body, forStep);
  }
}

void PhysicsWorld::Impl::SyncCollider(ColliderState& cs) {
  if (!cs.built || !cs.shape) return;
  if (cs.c->object().lossyScale() != cs.built_from.scale) Reshape(cs);
  if (!cs.co) return;
  btTransform p = ColliderPose(*cs.c);
  if (SamePose(p, cs.co->getWorldTransform())) return;
  if (!FinitePose(p)) {
    BadValue(cs.c->object(),
             "Collider: the object's position, rotation or scale is not finite; "
             "the collider stays where it was");
    return;
  }
  cs.co->setWorldTransform(p);
  cs.co->setInterpolationWorldTransform(p);
  dyn->updateSingleAabb(cs.co.get());
  if (cs.mover) {
    cs.moverMoved = true;
    if (!cs.moverAwake) {
      cs.moverAwake = true;
      cs.co->forceActivationState(DISABLE_DEACTIVATION);
      awakeMovers.push_back(&cs);
    }
  }
}

void PhysicsWorld::Impl::Reshape(ColliderState& cs) {
  const Vec3 scale = cs.c->object().lossyScale();
  cs.built_from.scale = scale;
  std::unique_ptr<btCollisionShape> shape(CreateBulletShape(*cs.c, scale));
  if (!shape) return;  // said in the log; the old shape stays
  // The old shape lives until Bullet no longer points at it.
  std::unique_ptr<btCollisionShape> old = std::move(cs.shape);
  cs.shape = std::move(shape);
  if (cs.co) {
    cs.co->setCollisionShape(cs.shape.get());
    // Pair algorithms were chosen for the old shape.
    if (cs.co->getBroadphaseHandle())
      broadphase->getOverlappingPairCache()->cleanProxyFromPairs(cs.co->getBroadphaseHandle(),
                                                                 dispatcher.get());
    dyn->updateSingleAabb(cs.co.get());
  } else if (cs.inBody && cs.c->body_ && cs.c->body_->state_) {
    cs.c->body_->state_->dirty = true;
    Rebuild(*cs.c->body_);
  }
}

void PhysicsWorld::Impl::SyncBody(PhysicsBody& b, bool forStep) {
  BodyState& s = *b.state_;
  if (!s.inDynWorld) return;
  if (s.kinematic && s.proxy.empty && !forStep) {
    if (!s.deferred) {
      s.deferred = true;
      deferredBodies.push_back(&b);
    }
    return;
  }
  btRigidBody& rb = *s.rb;
  btTransform p = ObjectPose(b.object()) * s.offset;
  if (s.kinematic) {
    if (SamePose(p, rb.getWorldTransform())) return;
    if (!FinitePose(p)) {
      BadValue(b.object(),
               "PhysicsBody: the object's position or rotation is not finite; the "
               "body stays where it was");
      return;
    }
    // Only the pose: Bullet derives the velocity of the animated motion at the step.
    rb.setWorldTransform(p);
    // A body without solid colliders touches nothing and no query sees it: its bounds can wait.
    if (!s.proxy.empty) dyn->updateSingleAabb(&rb);
    s.kinMoved = true;
    ListKinematic(s);
  } else if (!SamePose(p, s.lastWritten)) {
    if (!FinitePose(p)) {
      BadValue(b.object(),
               "PhysicsBody: the object's position or rotation is not finite; the "
               "body stays where it was");
      return;
    }
    // The object was moved by hand: the body follows (a teleport keeps its velocity).
    rb.setWorldTransform(p);
    rb.setInterpolationWorldTransform(p);
    rb.setCenterOfMassTransform(p);
    rb.activate(true);
    dyn->updateSingleAabb(&rb);
    s.lastWritten = p;
  }
}

void SettleKinematicVelocity(BodyState& s) {
  if (!s.kinLazy) return;
  s.kinLazy = false;
  btVector3 lin, ang;
  btTransformUtil::calculateVelocity(s.kinPrev, s.kinLast, s.kinDt, lin, ang);
  btRigidBody& rb = *s.rb;
  rb.setLinearVelocity(lin);
  rb.setAngularVelocity(ang);
  rb.setInterpolationLinearVelocity(lin);
  rb.setInterpolationAngularVelocity(ang);
  rb.setInterpolationWorldTransform(s.kinLast);
}

void PhysicsWorld::Impl::SaveKinematic(btScalar dt) {
  size_t w = 0;
  for (BodyState* s : kinematicList) {
    if (!s->kinematic || !s->inDynWorld) {
      s->kinListed = false;
      continue;
    }
    btRigidBody& rb = *s->rb;
    bool dynamicPartner = false;
    for (Joint* j : s->joints) {
      if (!j->constraint_) continue;
      btTypedConstraint& c = *j->constraint_->constraint;
      for (btRigidBody* other : {&c.getRigidBodyA(), &c.getRigidBodyB()}) {
        if (other == &rb || other->isStaticOrKinematicObject()) continue;
        dynamicPartner = true;
        // Bodies joined to a moving kinematic body follow it (islands do not join through it).
        if (s->kinMoved) other->activate();
      }
    }
    if (s->proxy.empty && !dynamicPartner) {
      // Nothing touches it and no joint pulls on it: its velocity is worked out only when
      // something asks (a switch to ragdoll), from the poses of the last two steps.
      s->kinPrev = s->kinLast;
      s->kinLast = rb.getWorldTransform();
      s->kinDt = dt;
      s->kinLazy = true;
    } else {
      SettleKinematicVelocity(*s);
      rb.saveKinematicState(dt);
      s->kinLast = rb.getWorldTransform();
    }
    if (s->kinMoved) {
      s->kinMoved = false;
      if (rb.getActivationState() != DISABLE_DEACTIVATION)
        rb.forceActivationState(DISABLE_DEACTIVATION);
      kinematicList[w++] = s;  // listed once more: its velocity falls to zero when it stops
    } else {
      // Stopped: asleep, so that what rests against it may sleep too; a move wakes it.
      rb.forceActivationState(ISLAND_SLEEPING);
      s->kinListed = false;
    }
  }
  kinematicList.resize(w);
  w = 0;
  for (ColliderState* cs : awakeMovers) {
    if (cs->moverMoved) {
      cs->moverMoved = false;
      awakeMovers[w++] = cs;
    } else {
      cs->moverAwake = false;
      cs->co->forceActivationState(ISLAND_SLEEPING);
    }
  }
  awakeMovers.resize(w);
}

void PhysicsWorld::Impl::Quarantine(PhysicsBody& b) {
  BodyState& s = *b.state_;
  BadValue(b.object(),
           "PhysicsBody: the simulation went out of range (not finite); the body is "
           "put back where it last was and stopped");
  btRigidBody& rb = *s.rb;
  rb.setWorldTransform(s.lastWritten);
  rb.setInterpolationWorldTransform(s.lastWritten);
  rb.setCenterOfMassTransform(s.lastWritten);
  rb.setLinearVelocity(btVector3(0, 0, 0));
  rb.setAngularVelocity(btVector3(0, 0, 0));
  rb.setInterpolationLinearVelocity(btVector3(0, 0, 0));
  rb.setInterpolationAngularVelocity(btVector3(0, 0, 0));
  rb.clearForces();
  dyn->updateSingleAabb(&rb);
}

void PhysicsWorld::Impl::BadValue(const SceneObject& o, const std::string& what) {
  // Once per object and message: a bad value stays bad every step.
  std::string line = o.path() + ": " + what;
  if (!reported.insert(line).second) return;
  self.world_.log().Write(line);
}

void PhysicsWorld::Impl::WakeTouching(const btCollisionObject& co) {
  const int n = dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* man = dispatcher->getManifoldByIndexInternal(i);
    const btCollisionObject* other = man->getBody0() == &co   ? man->getBody1()
                                     : man->getBody1() == &co ? man->getBody0()
                                                              : nullptr;
    if (!other || man->getNumContacts() == 0) continue;
    if (auto* rb = const_cast<btRigidBody*>(btRigidBody::upcast(other)))
      if (!rb->isStaticOrKinematicObject()) rb->activate();
  }
}

}  // namespace ka
