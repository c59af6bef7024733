#include "platform/render/render_system.h"

namespace ka {

// The follow camera's wall sweep goes through the physics world when the module provides one.
void RenderSystem::InstallPhysicsCameraCast() {}

}  // namespace ka
