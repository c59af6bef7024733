#include "platform/locale/register.h"

#include "platform/data/registry.h"

namespace ka {
void RegisterLocaleTypes(Registry& /*registry*/) {}
}  // namespace ka
