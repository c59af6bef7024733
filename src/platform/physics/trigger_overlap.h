#pragma once
// Whether two collision shapes overlap, without a penetration depth: all a trigger pair or an
// overlap query needs. Exact for Bullet's spheres, capsules and boxes (whose corners Bullet rounds
// by the box's margin): analytic for the round shapes, a GJK distance between the shapes' cores
// (no EPA) for boxes against capsules and boxes. Meshes and other shapes are left to Bullet.
#include <btBulletCollisionCommon.h>

namespace ka {

enum class OverlapResult { kApart, kOverlap, kUnknown };

/// `touchCounts`: shapes that only touch (distance 0) overlap, as queries count them; triggers
/// need a penetration.
OverlapResult ShapesOverlap(const btCollisionShape& a, const btTransform& ta,
                            const btCollisionShape& b, const btTransform& tb, bool touchCounts);

}  // namespace ka
