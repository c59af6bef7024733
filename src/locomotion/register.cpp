#include "locomotion/register.h"

#include "platform/data/registry.h"

namespace ka {
void RegisterLocomotionTypes(Registry& /*registry*/) {}
}  // namespace ka
