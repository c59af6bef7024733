#pragma once

namespace ka {
class Registry;
/// Registers this module's component types.
void RegisterPhysicsTypes(Registry& registry);
}  // namespace ka
