// Contact events: trigger pairs answered by an exact overlap test during Bullet's dispatch (no
// manifold, no penetration solve), solid contacts read from Bullet's manifolds, both merged
// against the previous step into enter / stay / exit and collision events in a stable order
// (object creation serials, then join order), and the dispatch of those events to components.
#include <algorithm>

#include "platform/core/scene_object.h"
#include "platform/physics/capsule_mover.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/trigger_overlap.h"

namespace ka {

namespace {

Proxy* ProxyOf(const btCollisionObject* o) {
  return static_cast<Proxy*>(o->getUserPointer());
}

// Bullet reports penetration as a negative distance; touchCounts decides whether exactly 0 counts
// too. `found` is never reset, so each test needs a new probe.
struct PenetrationProbe : btCollisionWorld::ContactResultCallback {
  bool touchCounts = false;
  bool found = false;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (touchCounts ? cp.getDistance() <= 0 : cp.getDistance() < 0) found = true;
    return 0;
  }
};

/// Each collider of a collision object with its shape and world pose: one for a plain object,
/// one per child for a body's compound.
template <class F>
void EachPart(const btCollisionObject& o, const Proxy& p, F&& f) {
  // Child i of the compound must correspond to ColliderAt(i), so the two lists have to stay in the
  // same order. A child's world pose is the object's transform times the child's own.
  const btCollisionShape* s = o.getCollisionShape();
  if (s->isCompound()) {
    auto* cs = static_cast<const btCompoundShape*>(s);
    for (int i = 0; i < cs->getNumChildShapes(); ++i)
      f(p.ColliderAt(i), *cs->getChildShape(i), o.getWorldTransform() * cs->getChildTransform(i));
    return;
  }
  f(p.ColliderAt(0), *s, o.getWorldTransform());
}

}  // namespace

bool ShapesOverlapAnyKind(btCollisionWorld& world, const btCollisionShape& a, const btTransform& ta,
                          const btCollisionShape& b, const btTransform& tb, bool touchCounts) {
  // The direct shape test answers first; kUnknown is the only result that falls through to Bullet.
  OverlapResult r = ShapesOverlap(a, ta, b, tb, touchCounts);
  if (r != OverlapResult::kUnknown) return r == OverlapResult::kOverlap;
  // Meshes: Bullet's own test on stand-ins at the same poses.
  btCollisionObject oa, ob;
  oa.setCollisionShape(const_cast<btCollisionShape*>(&a));
  oa.setWorldTransform(ta);
  ob.setCollisionShape(const_cast<btCollisionShape*>(&b));
  ob.setWorldTransform(tb);
  PenetrationProbe probe;
  probe.touchCounts = touchCounts;
  world.contactPairTest(&oa, &ob, probe);
  return probe.found;
}

GameDispatcher::GameDispatcher(btCollisionConfiguration* c, PhysicsWorld::Impl* owner)
    : btCollisionDispatcher(c), impl(owner) {
  // Routes each pair the broadphase hands over for dispatch through NearCallback.
  setNearCallback(&GameDispatcher::NearCallback);
}

void GameDispatcher::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                  const btDispatcherInfo& info) {
  auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  Proxy* pa = ProxyOf(a);
  Proxy* pb = ProxyOf(b);
  // One trigger on either side is enough to divert the pair, and returning early keeps Bullet from
  // creating a manifold for it.
  if (pa && pb && (pa->kind == Proxy::kTrigger || pb->kind == Proxy::kTrigger)) {
    // The downcast holds because only GameDispatcher's constructor installs this callback.
    static_cast<GameDispatcher&>(dispatcher).impl->TestTriggerPair(*a, *b);
    return;
  }
  defaultNearCallback(pair, dispatcher, info);
}

void PhysicsWorld::Impl::TestTriggerPair(const btCollisionObject& a, const btCollisionObject& b) {
  // Both proxies are dereferenced unchecked; NearCallback has already tested them for null.
  const Proxy& pa = *ProxyOf(&a);
  const Proxy& pb = *ProxyOf(&b);
  EachPart(a, pa, [&](Collider* ca, const btCollisionShape& sa, const btTransform& ta) {
    EachPart(b, pb, [&](Collider* cb, const btCollisionShape& sb, const btTransform& tb) {
      if (!ca || !cb || ca == cb || !ca->inWorld_ || !cb->inWorld_) return;
      // Layers are compared per part, since the colliders in one body's compound can sit on
      // objects with different layers.
      if (!self.layers_.Interact(ca->object().layer(), cb->object().layer())) return;
      // Passing false means shapes that merely touch do not count as overlapping.
      if (!ShapesOverlapAnyKind(*dyn, sa, ta, sb, tb, false)) return;
      TriggerPair tp;
      tp.a = ca;
      tp.b = cb;
      tp.ka = {ca->object().serial(), ca->joinId_};
      tp.kb = {cb->object().serial(), cb->joinId_};
      // The smaller key always becomes a, so a pair has the same identity whichever way Bullet
      // orders it: serials 9 and 4 are stored as 4, 9. The join order separates two colliders on
      // one object.
      if (tp.kb < tp.ka) {
        std::swap(tp.a, tp.b);
        std::swap(tp.ka, tp.kb);
      }
      stepTriggers.push_back(tp);
    });
  });
}

namespace {
Vec3 VelocityOf(const Collider& c, PhysicsBody* body) {
  // The solver has already changed the current velocity by the time contacts are read, so the
  // recorded pre-step one is used to describe the approach. A mover reports the velocity of its
  // last Move.
  if (body && body->state()) return FromBt(body->state()->preStepVelocity);
  if (auto* m = dynamic_cast<const CapsuleMover*>(&c)) return m->velocity();
  return {};
}
}  // namespace

void PhysicsWorld::CollectContactEvents() {
  Impl& m = *impl_;
  // Run this once per step, after dispatch and solving: it compares against the lists saved by the
  // previous call and then replaces them.
  m.curTriggers.assign(m.stepTriggers.begin(), m.stepTriggers.end());
  m.curCollisions.clear();
  m.touches.clear();
  const int n = m.dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* man = m.dispatcher->getManifoldByIndexInternal(i);
    const int np = man->getNumContacts();
    // Bullet can keep a manifold for a pair that is near but has no contact points.
    if (np == 0) continue;
    auto* pa = static_cast<Proxy*>(man->getBody0()->getUserPointer());
    auto* pb = static_cast<Proxy*>(man->getBody1()->getUserPointer());
    if (!pa || !pb) continue;
    if (pa->kind == Proxy::kTrigger || pb->kind == Proxy::kTrigger) continue;
    for (int k = 0; k < np; ++k) {
      const btManifoldPoint& p = man->getContactPoint(k);
      // A speculative contact that the solver acted on stopped the bodies before they met: it
      // is a collision all the same, though the gap stays open.
      if (p.getDistance() > kTouchDistance && p.getAppliedImpulse() <= 0) continue;
      Collider* ca = pa->ColliderAt(p.m_index0);
      Collider* cb = pb->ColliderAt(p.m_index1);
      if (!ca || !cb || ca == cb || !ca->inWorld_ || !cb->inWorld_) continue;
      if (!layers_.Interact(ca->object().layer(), cb->object().layer())) continue;
      TriggerPair tp;
      tp.a = ca;
      tp.b = cb;
      tp.ka = {ca->object().serial(), ca->joinId_};
      tp.kb = {cb->object().serial(), cb->joinId_};
      // The swap is remembered because the normal has to follow it. Bullet's normal points from B
      // to A; after a swap tp.a is B's collider, so the normal is negated to keep pointing towards
      // tp.a.
      const bool swap = tp.kb < tp.ka;
      if (swap) {
        std::swap(tp.a, tp.b);
        std::swap(tp.ka, tp.kb);
      }
      SolidTouch t;
      Vec3 normalOnB = FromBt(p.m_normalWorldOnB);  // from B towards A
      t.point = FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
      t.normalA = swap ? -normalOnB : normalOnB;
      tp.touch = static_cast<int>(m.touches.size());
      m.touches.push_back(t);
      m.curCollisions.push_back(tp);
      // The first contact that passes the checks stands for the whole manifold, so a manifold adds
      // at most one collision.
      break;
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
    // Bullet keeps its pairs in a steady order, so the list is usually sorted already.
    if (!std::is_sorted(v->begin(), v->end(), order)) std::stable_sort(v->begin(), v->end(), order);
    // Unique removes only neighbours, hence the sort before it. The stable sort means that, of
    // several manifolds for one pair, the first one's touch is kept.
    v->erase(std::unique(v->begin(), v->end(), same), v->end());
  }
  // Merge against the previous step: both lists are sorted by the same key.
  auto merge = [&](const std::vector<TriggerPair>& prev, std::vector<TriggerPair>& cur,
                   bool triggers) {
    // Walks both lists together. With previous pairs 1-2 and 1-5 and current pairs 1-2 and 3-4, a
    // trigger list yields stay for 1-2, exit for 1-5 and enter for 3-4.
    size_t i = 0, j = 0;
    while (i < prev.size() || j < cur.size()) {
      bool takePrev = j >= cur.size() || (i < prev.size() && order(prev[i], cur[j]));
      bool takeCur = i >= prev.size() || (j < cur.size() && order(cur[j], prev[i]));
      if (takePrev) {
        // A solid contact that ends produces no event.
        if (triggers) m.queue.push_back({ContactEvent::kExit, prev[i]});
        ++i;
      } else if (takeCur) {
        ContactEvent e{triggers ? ContactEvent::kEnter : ContactEvent::kCollision, cur[j]};
        if (!triggers) {
          SolidTouch t = m.touches[static_cast<size_t>(cur[j].touch)];
          t.relA = VelocityOf(*e.b, e.b->body_) - VelocityOf(*e.a, e.a->body_);
          // The touch is copied and renumbered because `touches` is cleared on the next
          // collection, while queued events last until they are dispatched.
          e.touch = static_cast<int>(m.queueTouches.size());
          m.queueTouches.push_back(t);
        }
        m.queue.push_back(e);
        ++j;
      } else {
        if (triggers) m.queue.push_back({ContactEvent::kStay, cur[j]});
        // The current entry is a new record, so the flag must be carried over or it would be lost
        // on each step a pair persists.
        cur[j].announced = prev[i].announced;
        ++i;
        ++j;
      }
    }
  };
  merge(m.prevTriggers, m.curTriggers, true);
  merge(m.prevCollisions, m.curCollisions, false);
  // The current lists become the next step's baseline, which is why both merges come first.
  // Swapping also reuses the old buffers.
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
  // A body on an ancestor object hears the event as well; the comparison avoids calling the same
  // components twice when body and collider share an object.
  if (body && &body->object() != &o) CallAll(body->object(), f);
}
}  // namespace

void PhysicsWorld::Impl::MarkAnnounced(Collider& a, Collider& b) {
  TriggerPair p;
  p.ka = {a.object().serial(), a.joinId_};
  p.kb = {b.object().serial(), b.joinId_};
  // The binary search relies on prevTriggers being sorted by this key, and on a and b arriving
  // with the smaller key first. After collection this list holds the newest pairs; a pair no
  // longer in it is ignored.
  auto it = std::lower_bound(prevTriggers.begin(), prevTriggers.end(), p,
                             [](const TriggerPair& x, const TriggerPair& y) {
                               return x.ka != y.ka ? x.ka < y.ka : x.kb < y.kb;
                             });
  if (it != prevTriggers.end() && it->ka == p.ka && it->kb == p.kb) it->announced = true;
}

void PhysicsWorld::Impl::DispatchList(std::vector<ContactEvent>& events,
                                      const std::vector<SolidTouch>& touchesOf) {
  for (auto& e : events) {
    Collider* a = e.a;
    Collider* b = e.b;
    // An earlier handler may have removed a collider from the world, which cancels the remaining
    // events for it. Exits still go out, since leaving the world can be what caused them.
    if (e.kind != ContactEvent::kExit && (!a->inWorld_ || !b->inWorld_)) continue;
    // An exit uses the bodies stored in the event, because a collider's body_ is only meaningful
    // while it is in the world.
    PhysicsBody* ba = e.kind == ContactEvent::kExit ? e.bodyA : a->body_;
    PhysicsBody* bb = e.kind == ContactEvent::kExit ? e.bodyB : b->body_;
    switch (e.kind) {
      case ContactEvent::kEnter:
        // Marked before any handler runs, so the flag is already set if a handler takes one of the
        // colliders out.
        MarkAnnounced(*a, *b);
        CallSide(*a, ba, [&](Component& c) { c.OnTriggerEnter(*b); });
        // The first side's handlers may have disabled either collider, so both are checked again
        // before the second side is told.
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
        // Each side gets its own view. If a is a ball falling at (0,-3,0) onto a static floor, it
        // receives the normal (0,1,0) and relative velocity (0,3,0), and the floor receives both
        // negated.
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
  // Taking the queue out first means events queued by handlers go into a separate list rather than
  // the one being iterated; they wait for the next dispatch.
  events.swap(impl_->queue);
  touches.swap(impl_->queueTouches);
  impl_->DispatchList(events, touches);
  // Give the buffers back so steady dispatch does not allocate.
  if (impl_->queue.empty()) {
    // Returned only when nothing new was queued, because the swap would otherwise discard those
    // events.
    events.clear();
    impl_->queue.swap(events);
  }
  if (impl_->queueTouches.empty()) {
    // The touches are checked separately, since events still queued refer to them by index.
    touches.clear();
    impl_->queueTouches.swap(touches);
  }
}

}  // namespace ka
