/*
 * Ties each render component class to the string name it has in the registry, with one Add call
 * per type; a new component of this module needs its include and its own Add line here.
 */
#include "platform/render/register.h"

#include "platform/data/registry.h"
#include "platform/render/camera.h"
#include "platform/render/follow_camera_rig.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_effect.h"
#include "platform/render/post_effect_volume.h"
#include "platform/render/world_label.h"

namespace ka {
void RegisterRenderTypes(Registry& registry) {
  registry.Add<MeshRenderer>("MeshRenderer");
  registry.Add<Camera>("Camera");
  registry.Add<DirectionalLight>("DirectionalLight");
  registry.Add<FollowCameraRig>("FollowCameraRig");
  registry.Add<PostEffectVolume>("PostEffectVolume");
  registry.Add<ParticleEffect>("ParticleEffect");
  registry.Add<WorldText>("WorldText");
  registry.Add<WorldBar>("WorldBar");
}
}  // namespace ka
