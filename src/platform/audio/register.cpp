/*
 * Adds the SoundSource component to the caller's registry under its class name.
 */
#include "platform/audio/register.h"

#include "platform/audio/sound_source.h"
#include "platform/data/registry.h"

namespace ka {
void RegisterAudioTypes(Registry& registry) {
  registry.Add<SoundSource>("SoundSource");
}
}  // namespace ka
