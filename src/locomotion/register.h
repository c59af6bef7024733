#pragma once

namespace ka {
class Registry;
/// Registers the component types of src/locomotion.
void RegisterLocomotionTypes(Registry& registry);
}  // namespace ka
