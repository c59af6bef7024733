#pragma once

namespace ka {
class Registry;
/// Registers this module's component types.
void RegisterAnimTypes(Registry& registry);
}  // namespace ka
