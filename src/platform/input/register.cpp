#include "platform/input/register.h"

#include "platform/data/registry.h"

namespace ka {
void RegisterInputTypes(Registry& /*registry*/) {}
}  // namespace ka
