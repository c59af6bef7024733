#pragma once

namespace ka {
class Registry;
/// Registers this module's component types.
void RegisterNavTypes(Registry& registry);
}  // namespace ka
