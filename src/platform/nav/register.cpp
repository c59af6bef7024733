/*
 * Adds NavAgent to the caller's registry under the name "NavAgent".
 */
#include "platform/nav/register.h"

#include "platform/data/registry.h"
#include "platform/nav/nav_agent.h"

namespace ka {
void RegisterNavTypes(Registry& registry) {
  registry.Add<NavAgent>("NavAgent");
}
}  // namespace ka
