#pragma once

namespace ka {
class Registry;
/// Registers this module's component types.
void RegisterInputTypes(Registry& registry);
}  // namespace ka
