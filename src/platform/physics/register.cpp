/*
 * Gives the data registry the string name of each concrete physics component, the colliders, the
 * body, the mover and the joints, by one Add call per type, so the registry must exist before this
 * runs.
 */
#include "platform/physics/register.h"

#include "platform/data/registry.h"
#include "platform/physics/capsule_mover.h"
#include "platform/physics/collider.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics_body.h"

namespace ka {
void RegisterPhysicsTypes(Registry& registry) {
  registry.Add<BoxCollider>("BoxCollider");
  registry.Add<SphereCollider>("SphereCollider");
  registry.Add<CapsuleCollider>("CapsuleCollider");
  registry.Add<MeshCollider>("MeshCollider");
  registry.Add<PhysicsBody>("PhysicsBody");
  registry.Add<CapsuleMover>("CapsuleMover");
  registry.Add<ConeTwistJoint>("ConeTwistJoint");
  registry.Add<HingeJoint>("HingeJoint");
}
}  // namespace ka
