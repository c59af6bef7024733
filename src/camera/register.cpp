#include "camera/register.h"

#include "camera/camera_target.h"
#include "platform/data/registry.h"

namespace ka {

void RegisterCameraTypes(Registry& registry) { registry.Add<CameraTarget>("CameraTarget"); }

}  // namespace ka
