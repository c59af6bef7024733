#pragma once

namespace ka {
class Registry;
/// Registers this module's component types.
void RegisterUiTypes(Registry& registry);
}  // namespace ka
