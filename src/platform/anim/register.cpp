/*
 * Makes the animation components known to a registry under their string names, AnimationGraph and
 * AnimPreview.
 */
#include "platform/anim/register.h"

#include "platform/anim/anim_preview.h"
#include "platform/anim/animation_graph.h"
#include "platform/data/registry.h"

namespace ka {
void RegisterAnimTypes(Registry& registry) {
  registry.Add<AnimationGraph>("AnimationGraph");
  registry.Add<AnimPreview>("AnimPreview");
}
}  // namespace ka
