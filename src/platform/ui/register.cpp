#include "platform/ui/register.h"

#include "platform/data/registry.h"

namespace ka {
void RegisterUiTypes(Registry& /*registry*/) {}
}  // namespace ka
