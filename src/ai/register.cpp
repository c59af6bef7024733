#include "ai/register.h"

#include "platform/data/registry.h"

namespace ka {
void RegisterAiTypes(Registry& /*registry*/) {}
}  // namespace ka
