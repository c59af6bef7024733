#pragma once

namespace ka {
class Registry;
/// Registers this module's component types.
void RegisterRenderTypes(Registry& registry);
}  // namespace ka
