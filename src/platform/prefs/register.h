#pragma once

namespace ka {
class Registry;
/// Registers this module's component types.
void RegisterPrefsTypes(Registry& registry);
}  // namespace ka
