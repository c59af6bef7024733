#pragma once

namespace ka {
class Registry;
/// Registers every component type of the game (engine and game folders alike).
void RegisterAllTypes(Registry& registry);
}  // namespace ka
