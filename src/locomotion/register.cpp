/*
 * Ties the locomotion component classes to their registry names; a new one is added here.
 */
#include "locomotion/register.h"

#include "locomotion/remove_after.h"
#include "locomotion/third_person_controller.h"
#include "platform/data/registry.h"

namespace ka {
void RegisterLocomotionTypes(Registry& registry) {
  registry.Add<ThirdPersonController>("ThirdPersonController");
  registry.Add<RemoveAfter>("RemoveAfter");
}
}  // namespace ka
