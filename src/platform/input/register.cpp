/*
 * Adds the module's two component types to the registry, each under its own class name.
 */
#include "platform/input/register.h"

#include "platform/data/registry.h"
#include "platform/input/control_input.h"
#include "platform/input/player_input.h"

namespace ka {
void RegisterInputTypes(Registry& registry) {
  registry.Add<ControlInput>("ControlInput");
  registry.Add<PlayerInput>("PlayerInput");
}
}  // namespace ka
