#include "locomotion/register.h"

#include "locomotion/third_person_controller.h"
#include "platform/data/registry.h"

namespace ka {
void RegisterLocomotionTypes(Registry& registry) {
  registry.Add<ThirdPersonController>("ThirdPersonController");
}
}  // namespace ka
