#pragma once

namespace ka {
class Registry;
/// Registers the component types of src/economy.
void RegisterEconomyTypes(Registry& registry);
}  // namespace ka
