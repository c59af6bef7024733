#pragma once

namespace ka {
class Registry;
/// Registers the component types of src/fighters.
void RegisterFighterTypes(Registry& registry);
}  // namespace ka
