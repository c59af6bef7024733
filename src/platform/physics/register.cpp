#include "platform/physics/register.h"

#include "platform/data/registry.h"

namespace ka {
void RegisterPhysicsTypes(Registry& /*registry*/) {}
}  // namespace ka
