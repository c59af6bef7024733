#pragma once

namespace ka {
class Registry;
/// Registers the component types of every engine module.
void RegisterPlatformTypes(Registry& registry);
}  // namespace ka
