/*
 * Adds the camera component types to the registry, each under a string name equal to its class
 * name.
 */
#include "camera/register.h"

#include "camera/camera_target.h"
#include "camera/for_cam_rotate.h"
#include "platform/data/registry.h"

namespace ka {

void RegisterCameraTypes(Registry& registry) {
  registry.Add<CameraTarget>("CameraTarget");
  registry.Add<ForCamRotate>("ForCamRotate");
  registry.Add<Rotation_Panel>("Rotation_Panel");
}

}  // namespace ka
