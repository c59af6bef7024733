#include "match/register.h"

#include "platform/data/registry.h"

namespace ka {
void RegisterMatchTypes(Registry& /*registry*/) {}
}  // namespace ka
