// Scene queries: sphere overlaps (answered by the exact overlap test, no penetration solve),
// rays, sphere and capsule sweeps, and the capsule overlaps with their push-out that the capsule
// mover needs. Each query first brings Bullet up to what moved since the last one.
#include <algorithm>
#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/physics/capsule_mover.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/physics_internal.h"

namespace ka {

// Brings the broadphase up to date before a query reads it. OverlapSphere, Raycast, SweepConvex
// and CapsuleOverlaps call this themselves, so SphereCast and CapsuleSweep get it through
// SweepConvex and CheckSphere through OverlapSphere. The flush comes before the pose sync, and a
// second flush runs only if the sync left work behind.
void PhysicsWorld::Impl::PrepareQuery() {
  FlushDirty(false);
  SyncMoved(false);
  // A scale change met in the sync rebuilt its body there; anything else left dirty goes now.
  if (!dirtyBodies.empty() || !pending.empty()) FlushDirty(false);
}

namespace {

/// Decides whether a hit collider passes a query's layer mask and trigger rule.
struct QueryFilter {
  // The defaults let every layer and triggers through; each query narrows only the fields it
  // needs.
  unsigned layerMask = ~0u;
  bool ignoreTriggers = false;
  const SceneObject* ignoreHierarchy = nullptr;
  bool solidOnly = false;
  bool Accept(const Collider* c) const {
    // Null has to be tested first: ColliderAt returns null for a child index out of range, and the
    // lines below dereference the collider.
    if (!c || !c->inWorld()) return false;
    if ((ignoreTriggers || solidOnly) && c->IsTrigger) return false;
    int l = c->object().layer();
    // Layer 5 gives bit 32. A layer outside 0 to 31 counts as layer 0, which also keeps the shift
    // within the width of the type.
    unsigned bit = (l >= 0 && l <= 31) ? (1u << l) : 1u;
    if (!(layerMask & bit)) return false;
    if (ignoreHierarchy) {
      const SceneObject& o = c->object();
      // The ignored object itself is skipped along with everything below it, so a mover can pass
      // its own root and miss its whole hierarchy.
      if (&o == ignoreHierarchy || o.IsChildOf(*ignoreHierarchy)) return false;
    }
    return true;
  }
  /// Whether any collider of the proxy could pass Accept: asked before Bullet's narrowphase, which
  /// is the expensive part (a mover's own bones sit inside its capsule and would cost a
  /// penetration solve at every sweep).
  bool MayAccept(const Proxy& px) const {
    // One shared layer bit is enough here. This test may let too much through but must not drop a
    // proxy that holds an acceptable collider; Accept later settles each collider on its own.
    if (px.empty || !(layerMask & px.layerBits)) return false;
    if ((ignoreTriggers || solidOnly) && px.kind == Proxy::kTrigger) return false;
    if (!ignoreHierarchy) return true;
    auto inside = [&](const Collider* c) {
      const SceneObject& o = c->object();
      return &o == ignoreHierarchy || o.IsChildOf(*ignoreHierarchy);
    };
    // A proxy with several colliders is skipped only when all of them lie inside the ignored
    // hierarchy. One outside keeps the whole proxy, and Accept then drops the inside ones hit by
    // hit.
    if (px.children.size() > 1) {
      for (const Collider* c : px.children)
        if (c && !inside(c)) return true;
      return false;
    }
    // Same choice of collider as Proxy::ColliderAt makes for a proxy with at most one child. If
    // there is none, the proxy passes and the null is rejected in Accept.
    const Collider* one = px.single ? px.single : (px.children.empty() ? nullptr : px.children[0]);
    return !one || !inside(one);
  }
};

Proxy* ProxyOf(const btCollisionObject* o) {
  return static_cast<Proxy*>(o->getUserPointer());
}

// Gathers whatever the broadphase reports for a box. These are candidates only: bounds may touch
// where shapes don't, so callers still filter and test each one.
struct AabbCollect : btBroadphaseAabbCallback {
  std::vector<const btCollisionObject*> found;
  bool process(const btBroadphaseProxy* p) override {
    found.push_back(static_cast<const btCollisionObject*>(p->m_clientObject));
    return true;
  }
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* self = nullptr;
  QueryFilter filter;
  std::vector<Collider*> found;
  std::vector<std::pair<Collider*, btVector3>> pushes;  // for depenetration: push on self
  bool collectPushes = false;
  bool needsCollision(btBroadphaseProxy* p) const override {
    auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
    // Bullet hands over the probe as either side of a pair, so self is recognised by address, here
    // and in addSingleResult.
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
    // The index has to come from the other object's side, since it picks the child of a proxy that
    // holds several colliders.
    Collider* c = px->ColliderAt(selfIs0 ? i1 : i0);
    if (!filter.Accept(c)) return 0;
    // Bullet can report points that are still slightly apart; only touching or penetrating ones
    // count.
    if (cp.getDistance() > 0) return 0;
    found.push_back(c);
    if (collectPushes) {
      // m_normalWorldOnB points from B to A; push self out of the other collider.
      btVector3 n = cp.m_normalWorldOnB * (selfIs0 ? 1.0f : -1.0f);
      // The distance is zero or negative here, so negating it gives the depth: at -0.02 the push
      // is 0.02 along n. There is one entry for each contact point, so a collider touched at
      // several points appears several times.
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
    // Keeps Bullet's own group and mask test in front of the game's filter.
    if (!btCollisionWorld::RayResultCallback::needsCollision(p)) return false;
    Proxy* px = ProxyOf(static_cast<btCollisionObject*>(p->m_clientObject));
    return px && filter.MayAccept(*px);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    Proxy* px = ProxyOf(r.m_collisionObject);
    if (!px) return m_closestHitFraction;
    // For a compound Bullet stores the child number in the triangle index. On a lone mesh the same
    // field is a real triangle number, so 0 is passed instead when there are not several children.
    int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = px->ColliderAt(px->children.size() > 1 ? index : 0);
    // Returning the unchanged fraction makes a rejected hit invisible: the ray goes on and can
    // still find something behind it.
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
    // SweepConvex runs one callback over many objects, so only a strictly nearer hit may replace
    // the stored one. On a tie the first one found stays.
    if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    hit = c;
    normal = normalInWorldSpace
                 ? r.m_hitNormalLocal
                 : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Despite its name, this point is already in world space for convex sweeps, so unlike the
    // normal it needs no transform.
    point = r.m_hitPointLocal;
    return r.m_hitFraction;
  }
};

// Gives results a repeatable order, by object serial and then component order, and removes
// duplicates. Serials 7, 3, 7 become 3, 7, 7, and the last two are then ordered as a run of one
// object.
void SortByObject(std::vector<Collider*>& v) {
  std::sort(v.begin(), v.end(), [](Collider* a, Collider* b) {
    if (a->object().serial() != b->object().serial())
      return a->object().serial() < b->object().serial();
    return a < b;  // same object: replaced below by component order
  });
  // std::unique only drops neighbours; the address tie-break above is what puts equal pointers
  // next to each other.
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
        // A collider not found among the components sorts after those that are.
        return comps.size();
      };
      std::sort(v.begin() + static_cast<long>(i), v.begin() + static_cast<long>(j),
                [&](Collider* a, Collider* b) { return pos(a) < pos(b); });
    }
    i = j;
  }
}

}  // namespace

// Declared ahead because SphereCast and CapsuleSweep call it before its definition below.
bool SweepConvex(PhysicsWorld::Impl& m, btConvexShape* shape, Vec3 from, Vec3 direction,
                 float distance, unsigned layerMask, bool ignoreTriggers, const SceneObject* ignore,
                 RaycastHit* hit);

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 center, float radius, unsigned layerMask,
                                                   bool ignoreTriggers) {
  Impl& m = *impl_;
  m.PrepareQuery();
  std::vector<Collider*> found;
  if (!Finite(center) || !std::isfinite(radius)) return found;
  // A zero or negative radius becomes a tiny sphere, so the query then acts almost as a point
  // test.
  btSphereShape sphere(std::max(radius, 1e-4f));
  const btTransform at = ToBt(center, Quat::Identity());
  btVector3 mn, mx;
  sphere.getAabb(at, mn, mx);
  AabbCollect near;
  m.broadphase->aabbTest(mn, mx, near);
  QueryFilter filter;
  filter.layerMask = layerMask;
  filter.ignoreTriggers = ignoreTriggers;
  for (const btCollisionObject* co : near.found) {
    const Proxy* px = ProxyOf(co);
    if (!px || !filter.MayAccept(*px)) continue;
    // The cheap filter runs before the shape test, and the pose must be in world space, as the
    // sphere's is.
    auto test = [&](Collider* c, const btCollisionShape& shape, const btTransform& pose) {
      if (filter.Accept(c) && ShapesOverlapAnyKind(*m.dyn, sphere, at, shape, pose, true))
        found.push_back(c);
    };
    const btCollisionShape* shape = co->getCollisionShape();
    if (shape->isCompound()) {
      auto* compound = static_cast<const btCompoundShape*>(shape);
      // Each child is tested alone so that the result names the collider hit; this relies on the
      // compound's children having the same order as the proxy's list.
      for (int i = 0; i < compound->getNumChildShapes(); ++i)
        test(px->ColliderAt(i), *compound->getChildShape(i),
             co->getWorldTransform() * compound->getChildTransform(i));
    } else {
      test(px->ColliderAt(0), *shape, co->getWorldTransform());
    }
  }
  SortByObject(found);
  return found;
}

bool PhysicsWorld::CheckSphere(Vec3 center, float radius, unsigned layerMask, bool ignoreTriggers) {
  // Does the full overlap query, sorting included, so it costs as much as OverlapSphere.
  return !OverlapSphere(center, radius, layerMask, ignoreTriggers).empty();
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, unsigned layerMask,
                           bool ignoreTriggers, RaycastHit* hit) {
  Vec3 d = direction.Normalized();
  // A normalized direction has squared length 1, so anything under 0.5 means there was no usable
  // direction. The negated comparison also turns away a NaN distance.
  if (d.SqrLength() < 0.5f || !(maxDistance > 0)) return false;
  impl_->PrepareQuery();
  // The cap turns an infinite distance into a finite end point.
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
    // The fraction is relative to the capped length, not to maxDistance: 0.25 of a 50 unit ray is
    // 12.5.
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
  // Bullet's capsule height excludes the caps: height 2 with radius 0.5 leaves 1 between the cap
  // centres. A height below the diameter gives 0, which is a sphere.
  btCapsuleShape capsule(r, std::max(height - 2 * r, 0.0f));
  return SweepConvex(*impl_, &capsule, from, direction, distance, layerMask, true, ignore, hit);
}

bool SweepConvex(PhysicsWorld::Impl& m, btConvexShape* shape, Vec3 from, Vec3 direction,
                 float distance, unsigned layerMask, bool ignoreTriggers, const SceneObject* ignore,
                 RaycastHit* hit) {
  m.PrepareQuery();
  SweepCallback cb;
  cb.filter.layerMask = layerMask;
  cb.filter.ignoreTriggers = ignoreTriggers;
  cb.filter.solidOnly = ignoreTriggers;
  cb.filter.ignoreHierarchy = ignore;
  if (!Finite(from) || !Finite(direction) || !std::isfinite(distance)) return false;
  // The direction is used as given, so distance is a true length only for a unit direction.
  // SphereCast normalizes first; callers of CapsuleSweep pass their own.
  btTransform a = ToBt(from, Quat::Identity()),
              b = ToBt(from + direction * distance, Quat::Identity());
  // Bullet's own sweep walks its tree along a ray, which costs several times a box query for the
  // short sweeps of a move; the box around the whole sweep holds every candidate the ray finds,
  // and each is swept exactly as Bullet's sweep does it.
  btVector3 mn, mx, mn2, mx2;
  shape->getAabb(a, mn, mx);
  shape->getAabb(b, mn2, mx2);
  mn.setMin(mn2);
  mx.setMax(mx2);
  AabbCollect near;
  m.broadphase->aabbTest(mn, mx, near);
  for (const btCollisionObject* co : near.found) {
    // A hit at fraction 0 is at the start of the sweep, and nothing can be nearer.
    if (cb.m_closestHitFraction == 0) break;
    if (!cb.needsCollision(const_cast<btCollisionObject*>(co)->getBroadphaseHandle())) continue;
    // The shared callback carries the nearest fraction from one object to the next, so the order
    // of the candidates matters only for ties.
    btCollisionWorld::objectQuerySingle(shape, a, b, const_cast<btCollisionObject*>(co),
                                        co->getCollisionShape(), co->getWorldTransform(), cb, 0);
  }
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
  impl_->PrepareQuery();
  float r = std::max(radius, 1e-3f);
  btCapsuleShape capsule(r, std::max(height - 2 * r, 0.0f));
  // The probe is never added to the world. It borrows the capsule on the stack, and both outlive
  // the contact test.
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
  // Pushes stay separate for each contact point, neither merged nor sorted, so a caller must not
  // take the entries for distinct colliders.
  for (auto& [c, push] : cb.pushes) out.push_back({c, FromBt(push)});
  return out;
}

}  // namespace ka
