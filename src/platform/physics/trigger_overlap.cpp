/*
 * Decides whether two shapes overlap by reducing each to a point, segment or box core with a
 * radius around it. The shapes overlap when the distance between the cores is below the sum of the
 * radii, or equal to it if touching counts. ShapesOverlap orders the pair by core kind, then picks
 * a closed formula or, for a box against a capsule or box, Bullet's GJK distance. Whatever it
 * cannot decide comes back as kUnknown, which a caller must not read as apart.
 */
#include "platform/physics/trigger_overlap.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>

namespace ka {

namespace {

/// A convex shape as its core (point, segment or box) swollen by a radius.
struct Core {
  // The order matters: ShapesOverlap compares these values to put the simpler core first.
  enum Kind { kPoint, kSegment, kBox, kOther } kind = kOther;
  btVector3 p0, p1;  ///< point, or segment ends (world)
  btVector3 half;    ///< box: half extents of the core
  btScalar radius = 0;
};

Core CoreOf(const btCollisionShape& s, const btTransform& t) {
  Core c;
  switch (s.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
      c.kind = Core::kPoint;
      c.p0 = t.getOrigin();
      c.radius = static_cast<const btSphereShape&>(s).getRadius();
      break;
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& cap = static_cast<const btCapsuleShape&>(s);
      btVector3 axis(0, 0, 0);
      // Bullet's half height excludes the round ends, so the segment joins the centres of the two
      // end spheres.
      axis[cap.getUpAxis()] = cap.getHalfHeight();
      c.kind = Core::kSegment;
      c.p0 = t * axis;
      c.p1 = t * -axis;
      c.radius = cap.getRadius();
      break;
    }
    case BOX_SHAPE_PROXYTYPE: {
      const auto& box = static_cast<const btBoxShape&>(s);
      c.kind = Core::kBox;
      // The margin becomes the radius, so the total size is kept: a half extent of 0.5 with margin
      // 0.04 gives a core of 0.46. The box's pose is not stored here; callers use the transform.
      c.half = box.getHalfExtentsWithoutMargin();
      c.radius = box.getMargin();
      break;
    }
    default:
      break;
  }
  return c;
}

btScalar PointSegmentSq(const btVector3& p, const btVector3& a, const btVector3& b) {
  btVector3 ab = b - a;
  btScalar len2 = ab.length2();
  // Clamping keeps the closest point on the segment; a zero-length segment gives t = 0 and acts as
  // a point. For p = (3,1,0) and a segment from the origin to (2,0,0), t is 1.5, cut to 1, and the
  // result is 2.
  btScalar t = len2 > 0 ? btClamped((p - a).dot(ab) / len2, btScalar(0), btScalar(1)) : 0;
  return (a + ab * t - p).length2();
}

/// Squared distance between segments p1q1 and p2q2 (closest points of two segments).
btScalar SegmentSegmentSq(const btVector3& p1, const btVector3& q1, const btVector3& p2,
                          const btVector3& q2) {
  const btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const btScalar a = d1.length2(), e = d2.length2(), f = d2.dot(r);
  const btScalar eps = 1e-12f;
  btScalar s = 0, t = 0;
  // Segments shorter than the tolerance are treated as points, which keeps the divisions below
  // away from zero lengths.
  if (a <= eps && e <= eps) return r.length2();
  if (a <= eps) {
    t = btClamped(f / e, btScalar(0), btScalar(1));
  } else {
    const btScalar c = d1.dot(r);
    if (e <= eps) {
      s = btClamped(-c / a, btScalar(0), btScalar(1));
    } else {
      const btScalar b = d1.dot(d2), denom = a * e - b * b;
      // For parallel segments denom is near zero and many pairs are equally close, so s starts at
      // 0 and t is solved from it.
      s = denom > eps ? btClamped((b * f - c * e) / denom, btScalar(0), btScalar(1)) : 0;
      t = (b * s + f) / e;
      // Once t is cut to an end of the second segment, the earlier s no longer fits and is solved
      // again for that end.
      if (t < 0) {
        t = 0;
        s = btClamped(-c / a, btScalar(0), btScalar(1));
      } else if (t > 1) {
        t = 1;
        s = btClamped((b - c) / a, btScalar(0), btScalar(1));
      }
    }
  }
  return (p1 + d1 * s - (p2 + d2 * t)).length2();
}

btScalar PointBoxSq(const btVector3& p, const btTransform& t, const btVector3& half) {
  // In the box's own frame clamping each coordinate gives the nearest point of the box; a point
  // inside is its own nearest point, so the distance is 0.
  btVector3 local = t.invXform(p);
  btVector3 q(btClamped(local.x(), -half.x(), half.x()), btClamped(local.y(), -half.y(), half.y()),
              btClamped(local.z(), -half.z(), half.z()));
  return (local - q).length2();
}

// Compares squares to avoid a root. Two spheres of radius 0.5 with centres 1 apart overlap only
// when touchCounts is set.
OverlapResult Compare(btScalar distSq, btScalar radius, bool touchCounts) {
  const btScalar r2 = radius * radius;
  return (touchCounts ? distSq <= r2 : distSq < r2) ? OverlapResult::kOverlap
                                                    : OverlapResult::kApart;
}

}  // namespace

OverlapResult ShapesOverlap(const btCollisionShape& a, const btTransform& ta,
                            const btCollisionShape& b, const btTransform& tb, bool touchCounts) {
  Core ca = CoreOf(a, ta), cb = CoreOf(b, tb);
  if (ca.kind == Core::kOther || cb.kind == Core::kOther) return OverlapResult::kUnknown;
  // Swaps at most once, since the swapped pair is in order; the cases below then need only one
  // order of each pair.
  if (cb.kind < ca.kind) return ShapesOverlap(b, tb, a, ta, touchCounts);
  const btScalar radius = ca.radius + cb.radius;
  if (ca.kind == Core::kPoint) {
    if (cb.kind == Core::kPoint) return Compare((ca.p0 - cb.p0).length2(), radius, touchCounts);
    if (cb.kind == Core::kSegment)
      return Compare(PointSegmentSq(ca.p0, cb.p0, cb.p1), radius, touchCounts);
    return Compare(PointBoxSq(ca.p0, tb, cb.half), radius, touchCounts);
  }
  if (ca.kind == Core::kSegment && cb.kind == Core::kSegment)
    return Compare(SegmentSegmentSq(ca.p0, ca.p1, cb.p0, cb.p1), radius, touchCounts);
  // Boxes against capsules and boxes: the distance between the cores, without margins.
  btGjkEpaSolver2::sResults r;
  btVector3 guess = tb.getOrigin() - ta.getOrigin();
  // GJK needs a starting direction, and shapes with the same centre would give it a zero vector.
  if (guess.fuzzyZero()) guess = btVector3(1, 0, 0);
  if (btGjkEpaSolver2::Distance(static_cast<const btConvexShape*>(&a), ta,
                                static_cast<const btConvexShape*>(&b), tb, guess, r))
    return Compare(r.distance * r.distance, radius, touchCounts);
  // Distance also returns false when the cores themselves intersect, which is an overlap under
  // either touch rule. Any other failure proves nothing, so it is reported as unknown.
  return r.status == btGjkEpaSolver2::sResults::Penetrating ? OverlapResult::kOverlap
                                                            : OverlapResult::kUnknown;
}

}  // namespace ka
