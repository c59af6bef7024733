/*
 * Registers the input record's fields and two of its setters by name with TypeBuilder; MoveInput
 * and LookInput are not registered, though their fields are.
 */
#include "platform/input/control_input.h"

#include "platform/data/registry.h"

namespace ka {

void ControlInput::Reflect(TypeBuilder<ControlInput>& t) {
  t.Field("move", &ControlInput::move)
      .Field("look", &ControlInput::look)
      .Field("jump", &ControlInput::jump)
      .Field("sprint", &ControlInput::sprint)
      .Field("analogMovement", &ControlInput::analogMovement);
  t.Op("JumpInput", &ControlInput::JumpInput).Op("SprintInput", &ControlInput::SprintInput);
}

}  // namespace ka
