#pragma once

namespace ka {
class Registry;
/// Registers this module's component types.
void RegisterLocaleTypes(Registry& registry);
}  // namespace ka
