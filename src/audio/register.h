#pragma once

namespace ka {
class Registry;
/// Registers the component types of src/audio.
void RegisterGameAudioTypes(Registry& registry);
}  // namespace ka
