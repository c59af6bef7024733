#include "platform/anim/register.h"

#include "platform/data/registry.h"

namespace ka {
void RegisterAnimTypes(Registry& /*registry*/) {}
}  // namespace ka
