#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/render_system.h"

namespace ka {

namespace {

bool Ignored(const Collider& c, const CameraCastQuery& q) {
  if (q.ignoreMovingBodies && c.attachedBody()) return true;
  const SceneObject& o = c.object();
  if (q.ignoreRoot && (&o == q.ignoreRoot || o.IsChildOf(*q.ignoreRoot))) return true;
  return !q.ignoreTag.empty() && o.CompareTag(q.ignoreTag);
}

}  // namespace

// The follow camera's wall sweep goes through the physics world once one exists. Rays skip what
// the rig ignores (its own fighter, tagged objects) by starting again just past them; the radius
// the rig keeps free is taken off the distance by the rig itself.
void RenderSystem::InstallPhysicsCameraCast() {
  World* w = &world_;
  cameraCast_ = [w](const CameraCastQuery& q, float& hitDistance) {
    auto* physics = w->system<PhysicsWorld>();
    if (!physics) return false;
    unsigned mask = static_cast<unsigned>(q.layerMask);
    float travelled = 0;
    for (int i = 0; i < 8 && travelled < q.maxDistance; ++i) {
      RaycastHit hit;
      Vec3 from = q.origin + q.direction * travelled;
      if (!physics->Raycast(from, q.direction, q.maxDistance - travelled, mask, true, &hit))
        return false;
      if (hit.collider && Ignored(*hit.collider, q)) {
        travelled += hit.distance + 0.01f;
        continue;
      }
      hitDistance = travelled + hit.distance;
      return true;
    }
    return false;
  };
}

}  // namespace ka
