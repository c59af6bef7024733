#pragma once

namespace ka {
class Registry;
/// Registers the component types of src/hazards.
void RegisterHazardTypes(Registry& registry);
}  // namespace ka
