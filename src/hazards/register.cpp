#include "hazards/register.h"

#include "hazards/dynamite.h"
#include "hazards/slowmo.h"
#include "platform/data/registry.h"

namespace ka {
void RegisterHazardTypes(Registry& registry) {
  registry.Add<Dynamite>("Dynamite");
  registry.Add<Slowmo>("Slowmo");
}
}  // namespace ka
