#include "menus/register.h"

#include "platform/data/registry.h"

namespace ka {
void RegisterMenuTypes(Registry& /*registry*/) {}
}  // namespace ka
