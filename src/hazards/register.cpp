#include "hazards/register.h"

#include "platform/data/registry.h"

namespace ka {
void RegisterHazardTypes(Registry& /*registry*/) {}
}  // namespace ka
