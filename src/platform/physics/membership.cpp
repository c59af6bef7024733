// Membership: colliders, bodies and movers joining and leaving the physics world. A collider is
// built at the next flush (set-up code sets its fields right after adding it); leaving reports
// the exits of its trigger pairs at once and wakes what rested on it.
#include <algorithm>

#include "platform/core/world.h"
#include "platform/physics/capsule_mover.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/physics_internal.h"

namespace ka {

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
  m.Watch(c.object(), &s, nullptr, true);
  // Built at the next flush: code that adds a collider sets its fields right after.
  m.pending.push_back(&c);
}

void PhysicsWorld::BuildCollider(Collider& c) {
  Impl& m = *impl_;
  ColliderState& s = *m.colliders[static_cast<size_t>(c.slot_)];
  s.built = true;
  s.built_from = ColliderState::SignatureOf(c);
  const bool mover = dynamic_cast<CapsuleMover*>(&c) != nullptr;
  const bool mesh = dynamic_cast<MeshCollider*>(&c) != nullptr;
  s.mover = mover;
  PhysicsBody* body = nullptr;
  if (!mover) {
    body = c.object().GetComponentInParent<PhysicsBody>();
    if (body && !body->state_) body = nullptr;  // joins when the body does
  }
  if (mesh && body) {
    // Bullet has no moving triangle meshes: a dynamic one would fall through every floor. It
    // stays static where it is, its body keeps still, and the author learns which object to fix.
    if (!body->IsKinematic && !c.IsTrigger) {
      m.BadValue(c.object(),
                 "MeshCollider: a mesh collider cannot move with a dynamic PhysicsBody (use box, "
                 "sphere or capsule colliders on the body); the mesh stays static");
      s.refusedFor = body;
      m.MarkDirty(*body);
    }
    body = nullptr;
  }
  c.body_ = body;
  s.shape.reset(CreateBulletShape(c, c.object().lossyScale()));
  if (!s.shape) return;  // a broken shape: said so in the log, takes no part
  if (body && !c.IsTrigger) {
    s.inBody = true;
    m.MarkDirty(*body);
    return;
  }
  btTransform pose = m.ColliderPose(c);
  if (!FinitePose(pose)) {
    m.BadValue(c.object(),
               "Collider: the object's position, rotation or scale is not finite; "
               "the collider takes no part");
    return;
  }
  s.co = std::make_unique<btCollisionObject>();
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
  s.co->setWorldTransform(pose);
  s.co->setInterpolationWorldTransform(pose);
  m.dyn->addCollisionObject(s.co.get(), 1, -1);
  if (flags != btCollisionObject::CF_STATIC_OBJECT)
    s.co->forceActivationState(DISABLE_DEACTIVATION);
  if (mover) {
    // Awake for one step; it sleeps while it stands still so it wakes nothing it leans on.
    s.moverAwake = true;
    s.moverMoved = true;
    m.awakeMovers.push_back(&s);
  }
}

void PhysicsWorld::RemoveCollider(Collider& c) {
  if (!c.inWorld_) return;
  Impl& m = *impl_;
  auto& st = m.colliders[static_cast<size_t>(c.slot_)];
  m.Watch(c.object(), st.get(), nullptr, false);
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
  if (st->refusedFor && st->refusedFor->state_) m.MarkDirty(*st->refusedFor);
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
  drop(m.stepTriggers, false);
  // Queued events naming it are dropped by the liveness test at dispatch.
  if (st->co) {
    if (st->proxy.kind != Proxy::kTrigger) m.WakeTouching(*st->co);
    m.dyn->removeCollisionObject(st->co.get());
  }
  if (st->mover)
    m.awakeMovers.erase(std::remove(m.awakeMovers.begin(), m.awakeMovers.end(), st.get()),
                        m.awakeMovers.end());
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
  btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, s->placeholder.get());
  s->rb = std::make_unique<btRigidBody>(info);
  s->offset.setIdentity();
  s->offsetInv.setIdentity();
  s->kinematic = b.IsKinematic;
  s->fieldKinematic = b.IsKinematic;
  s->dirty = false;
  m.bodies.push_back(&b);
  m.bodiesUnsorted = true;
  m.Watch(b.object(), nullptr, &b, true);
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
  for (auto& cs : m.colliders) {
    if (cs && cs->c->body_ == &b) attached.push_back(cs->c);
    if (cs && cs->refusedFor == &b) cs->refusedFor = nullptr;
  }
  if (b.state_->inDynWorld) {
    // What rested on it must not hang in the air asleep.
    m.WakeTouching(*b.state_->rb);
    m.dyn->removeRigidBody(b.state_->rb.get());
  }
  b.state_->inDynWorld = false;
  for (auto* c : attached) RemoveCollider(*c);
  m.Watch(b.object(), nullptr, &b, false);
  m.bodies.erase(std::remove(m.bodies.begin(), m.bodies.end(), &b), m.bodies.end());
  m.dirtyBodies.erase(std::remove(m.dirtyBodies.begin(), m.dirtyBodies.end(), &b),
                      m.dirtyBodies.end());
  if (b.state_->deferred)
    m.deferredBodies.erase(std::remove(m.deferredBodies.begin(), m.deferredBodies.end(), &b),
                           m.deferredBodies.end());
  if (b.state_->kinListed)
    m.kinematicList.erase(std::remove(m.kinematicList.begin(), m.kinematicList.end(), b.state_),
                          m.kinematicList.end());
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

void PhysicsWorld::MoverMoved(CapsuleMover& mover) {
  if (!mover.inWorld_) return;
  auto& cs = impl_->colliders[static_cast<size_t>(mover.slot_)];
  if (!cs || !cs->co) return;
  impl_->SyncCollider(*cs);
}

}  // namespace ka
