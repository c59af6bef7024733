#pragma once

namespace ka {
class Registry;
/// Registers the component types of src/camera.
void RegisterCameraTypes(Registry& registry);
}  // namespace ka
