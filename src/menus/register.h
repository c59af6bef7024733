#pragma once

namespace ka {
class Registry;
/// Registers the component types of src/menus.
void RegisterMenuTypes(Registry& registry);
}  // namespace ka
