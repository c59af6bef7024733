#pragma once

namespace ka {
class Registry;
/// Registers the component types of src/ai.
void RegisterAiTypes(Registry& registry);
}  // namespace ka
