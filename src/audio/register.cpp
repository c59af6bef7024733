#include "audio/register.h"

#include "platform/data/registry.h"

namespace ka {
void RegisterGameAudioTypes(Registry& /*registry*/) {}
}  // namespace ka
