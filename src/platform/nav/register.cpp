#include "platform/nav/register.h"

#include "platform/data/registry.h"

namespace ka {
void RegisterNavTypes(Registry& /*registry*/) {}
}  // namespace ka
