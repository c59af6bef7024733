#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/render_system.h"

namespace ka {

namespace {

bool Under(const SceneObject& o, const SceneObject* root) {
  return root && (&o == root || o.IsChildOf(*root));
}

bool Ignored(const Collider& c, const CameraCastQuery& q) {
  if (q.ignoreMovingBodies && c.attachedBody()) return true;
  const SceneObject& o = c.object();
  if (Under(o, q.ignoreRoot) || Under(o, q.ignoreModel)) return true;
  return !q.ignoreTag.empty() && o.CompareTag(q.ignoreTag);
}

// Distance along the ray at which a sphere of `radius` has left the collider's bounds.
float ExitDistance(const Collider& c, Vec3 origin, Vec3 dir, float radius) {
  Vec3 lo, hi;
  c.GetBounds(lo, hi);
  float o[3] = {origin.x, origin.y, origin.z}, d[3] = {dir.x, dir.y, dir.z};
  float mn[3] = {lo.x - radius, lo.y - radius, lo.z - radius};
  float mx[3] = {hi.x + radius, hi.y + radius, hi.z + radius};
  float exit = 1e30f;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < 1e-6f) continue;
    float t = ((d[i] > 0 ? mx[i] : mn[i]) - o[i]) / d[i];
    exit = std::min(exit, t);
  }
  return std::max(0.0f, exit);
}

}  // namespace

// The follow camera's sweep goes through the physics world once one exists: a sphere of the
// camera's radius, so the camera stops with that much room to every wall. What the rig ignores
// (its own fighter, tagged objects, moving bodies) is passed by starting again beyond its bounds.
void RenderSystem::InstallPhysicsCameraCast() {
  World* w = &world_;
  cameraCast_ = [w](const CameraCastQuery& q, float& hitDistance) {
    auto* physics = w->system<PhysicsWorld>();
    if (!physics) return false;
    unsigned mask = static_cast<unsigned>(q.layerMask);
    float travelled = 0;
    for (int i = 0; i < 64 && travelled < q.maxDistance; ++i) {
      RaycastHit hit;
      Vec3 from = q.origin + q.direction * travelled;
      if (!physics->SphereCast(from, q.radius, q.direction, q.maxDistance - travelled, mask, true,
                               &hit))
        return false;
      if (hit.collider && Ignored(*hit.collider, q)) {
        // Bullet reports a sweep that starts inside a shape as a hit at 0, so the sweep restarts
        // beyond the ignored shape's bounds; the stretch in between is walked with overlap tests
        // so that a wall the ignored body leans on still stops the camera.
        float enter = travelled + hit.distance;
        float exit =
            travelled + std::max(hit.distance + 0.01f,
                                 ExitDistance(*hit.collider, from, q.direction, q.radius) + 0.01f);
        float step = std::max(0.05f, q.radius * 0.5f);
        for (float s = enter + step; s < std::min(exit, q.maxDistance); s += step) {
          for (Collider* c : physics->OverlapSphere(q.origin + q.direction * s,
                                                    std::max(q.radius, 0.01f), mask, true)) {
            if (Ignored(*c, q)) continue;
            hitDistance = std::max(0.0f, s - step);
            return true;
          }
        }
        travelled = exit;
        continue;
      }
      hitDistance = travelled + hit.distance;
      return true;
    }
    return false;
  };
}

}  // namespace ka
