#pragma once

namespace ka {
class Registry;
/// Registers the component types of src/match.
void RegisterMatchTypes(Registry& registry);
}  // namespace ka
