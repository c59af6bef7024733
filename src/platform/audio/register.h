#pragma once

namespace ka {
class Registry;
/// Registers this module's component types.
void RegisterAudioTypes(Registry& registry);
}  // namespace ka
