#include "platform/audio/register.h"

#include "platform/data/registry.h"

namespace ka {
void RegisterAudioTypes(Registry& /*registry*/) {}
}  // namespace ka
